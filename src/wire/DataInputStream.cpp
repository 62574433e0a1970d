/*
 * Turns a slash-separated resource name into a path and loads that file whole into memory. The
 * constructor goes through loadResource, which asks resourcePath for the path and reports its own
 * failures as StreamError; getResourceAsStream runs the same constructor and turns exceptions into
 * an empty optional.
 */
#include "wire/DataInputStream.h"

#include <fstream>
#include <system_error>


namespace kvo {

namespace {

ByteArray loadResource(const std::filesystem::path& resourcesDir, std::string_view filename) {
  const std::string name(filename);
  const auto path = DataInputStream::resourcePath(resourcesDir, filename);
  if (!path) throw StreamError("resource name refused: \"" + name + "\"");
  std::error_code ec;
  const auto size = std::filesystem::file_size(*path, ec);
  if (ec) throw StreamError("resource not found: \"" + name + "\": " + ec.message());
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > DataInputStream::MAX_RESOURCE_BYTES)
    throw StreamError("resource too large: \"" + name + "\"");
  std::ifstream in(*path, std::ios::binary);
  ByteArray bytes(static_cast<size_t>(size));
  // Reading fewer bytes than the size taken above also fails, so a file that shrank in between is
  // not returned half filled.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    throw StreamError("resource unreadable: \"" + name + "\"");
  return bytes;
}

}  // namespace

std::optional<std::filesystem::path> DataInputStream::resourcePath(
    const std::filesystem::path& resourcesDir, std::string_view filename) {
  std::filesystem::path path = resourcesDir;
  size_t start = 0;
  bool any = false;
  // "/mymap/12" gives the parts "", "mymap" and "12"; start then becomes 10, past the size of 9,
  // and the loop ends.
  while (start <= filename.size()) {
    size_t end = filename.find('/', start);
    if (end == std::string_view::npos) end = filename.size();
    const std::string_view part = filename.substr(start, end - start);
    if (part == ".." || part.find('\0') != std::string_view::npos ||
        part.find('\\') != std::string_view::npos)
      return std::nullopt;
    if (!part.empty() && part != ".") {
      path /= std::string(part);
      any = true;
    }
    start = end + 1;
  }
  // Names such as "", "/" or "." would otherwise yield the directory itself.
  if (!any) return std::nullopt;
  return path;
}

DataInputStream::DataInputStream(const std::filesystem::path& resourcesDir,
                                 std::string_view filename)
    : r(loadResource(resourcesDir, filename)) {}

std::optional<DataInputStream> DataInputStream::getResourceAsStream(
    const std::filesystem::path& resourcesDir, std::string_view filename) {
  try {
    return DataInputStream(resourcesDir, filename);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace kvo

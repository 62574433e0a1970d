// kvo-assetgen OUT_DIR: writes the packaged resources of the build.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "AssetWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kvo-assetgen OUT_DIR\n");
    return 2;
  }
  try {
    kvo::tools::AssetWriter writer{std::filesystem::path(argv[1])};
    writer.writeAll();
    std::printf("kvo-assetgen: %zu files written to %s\n", writer.filesWritten(), argv[1]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kvo-assetgen: %s\n", e.what());
    return 1;
  }
}

#pragma once
// The client's growable list, with the method names the rest of the game uses. Access by
// index is bounds-checked: a bad index from a message throws instead of reading past the end.
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvo {

template <class T>
class MyVector {
 public:
  void addElement(T v) { items_.push_back(std::move(v)); }
  T& elementAt(int i) { return items_.at(checked(i)); }
  const T& elementAt(int i) const { return items_.at(checked(i)); }
  void setElementAt(T v, int i) { items_.at(checked(i)) = std::move(v); }
  int size() const { return static_cast<int>(items_.size()); }
  bool contains(const T& v) const { return indexOf(v) >= 0; }
  int indexOf(const T& v) const {
    auto it = std::find(items_.begin(), items_.end(), v);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  }
  void insertElementAt(T v, int i) {
    if (i < 0 || i > size()) throw std::out_of_range("MyVector.insertElementAt " + std::to_string(i));
    items_.insert(items_.begin() + i, std::move(v));
  }
  void removeElementAt(int i) { items_.erase(items_.begin() + checked(i)); }
  bool removeElement(const T& v) {
    int i = indexOf(v);
    if (i < 0) return false;
    removeElementAt(i);
    return true;
  }
  void removeAllElements() { items_.clear(); }
  T& firstElement() { return elementAt(0); }
  T& lastElement() { return elementAt(size() - 1); }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  std::vector<T>& items() { return items_; }
  const std::vector<T>& items() const { return items_; }

 private:
  std::size_t checked(int i) const {
    if (i < 0 || i >= size()) throw std::out_of_range("MyVector index " + std::to_string(i));
    return static_cast<std::size_t>(i);
  }
  std::vector<T> items_;
};

}  // namespace kvo

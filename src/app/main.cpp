#include <cstdio>

int main() {
  std::puts("kovara");
  return 0;
}

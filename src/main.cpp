#include <cstdio>

int main() {
  std::puts("Morvantide: the engines are built; the application window comes with the app shell and is not built yet.");
  return 0;
}

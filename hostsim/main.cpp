#include <cstdio>

int main() {
  std::puts("qrb-hostsim: the carrier host simulator");
  return 0;
}

// Makes one kind of fault in the program's arithmetic inside a computing step
// (BeginArithmetic .. EndArithmetic) and lets the run-time react. Built
// natively and for node, so the two builds' reports can be compared:
//   vimba_fault_check overflow|store|divide|zero-by-zero|infinities|underflow
#include <cstdio>
#include <string_view>

#include "platform/services/numbers.h"

namespace {

volatile vimba::Extended big = 1e4000L;
volatile vimba::Extended zero = 0;
volatile vimba::Extended one = 1;
volatile vimba::Extended tiny = 1e-4000L;
volatile vimba::Extended sink = 0;
volatile float single = 0;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string_view what = argv[1];
  vimba::BeginArithmetic();
  if (what == "overflow") {
    sink = big * big;
  } else if (what == "store") {
    single = big / 1e3961L;  // 1e39: beyond single precision
  } else if (what == "divide") {
    sink = one / zero;
  } else if (what == "zero-by-zero") {
    sink = zero / zero;
  } else if (what == "infinities") {
    sink = (big * big) * zero;  // overflow first: reported as 205
  } else if (what == "underflow") {
    sink = tiny * tiny;
  } else {
    return 2;
  }
  vimba::EndArithmetic();
  std::puts("no fault");
  return 0;
}

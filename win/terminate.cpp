// The program's terminate handler. A GUI program has no console to describe
// the exception on, so this replaces libstdc++'s verbose handler (and the
// demangler and the formatted output that it brings along) in the link.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

// Ends the program at once, as std::abort does.
void __verbose_terminate_handler() {
  std::abort();
}

}  // namespace __gnu_cxx

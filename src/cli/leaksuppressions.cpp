// Built into tolvane-cli only in the sanitizer build.
//
// The import command keeps its session and library until the process ends, on purpose: freeing
// every parsed module and entry just before the exit would only cost time. LeakSanitizer reads
// this list at the exit.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:cli::runImport\n";
}

#pragma once

#include <QString>

#include <functional>

// What a progress report is about.
enum class ProgressKind {
  // A module is being searched for: the text names the module, the detail the file whose
  // header is being read (empty when the search starts).
  ModuleSearch,
  // Work on many items: the text says which and how far ("raw counter 12/340"); no detail.
  Processing,
};

// Where an import reports while it runs: status texts for a log and progress for a display.
// The caller keeps it for the length of the import. Either callback may be empty; the import
// then does not build what it would have reported.
struct ImportObserver {
  // How much goes to `onStatus`: the files loaded and what went wrong always; from 2 on also
  // every type and value read and every entry made.
  int verbosity = 0;
  std::function<void(const QString &text)> onStatus;
  std::function<void(ProgressKind kind, const QString &text, const QString &detail)> onProgress;

  // Calls onStatus / onProgress when set.
  void status(const QString &text) const {
    if (onStatus) onStatus(text);
  }
  void progress(ProgressKind kind, const QString &text, const QString &detail = QString()) const {
    if (onProgress) onProgress(kind, text, detail);
  }
  bool wantsProgress() const { return bool(onProgress); }
};

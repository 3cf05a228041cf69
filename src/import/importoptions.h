#pragma once

// Choices of the user that change the entries an import makes. The defaults give the entries the
// import has always made.
struct ImportOptions {
  // An object with a UNITS clause takes its units, scale and direction of scaling from the
  // clause (unitsForClause) instead of from the unit word of its name.
  bool unitsFromClause = false;

  friend bool operator==(const ImportOptions &, const ImportOptions &) = default;
};

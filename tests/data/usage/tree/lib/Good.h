// Good: a usage block that names only what is declared, beside names it declares itself.
//
//   class Mine : public qx::lib::Reader { ... };
//   int32_t helper(const Reader& reader);              // the caller's own
//   if (!qx::lib::readAll(path).ok()) return count(reader) + helper(reader);
//   std::vector<Unknown> fine;                          // the standard library's names are not looked for
//
// Prose that is not indented names what it likes: missingFunction() and MissingType.
#pragma once

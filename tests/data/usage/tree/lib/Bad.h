// Bad: a usage block that names a function that was renamed, a type that was removed, and compares a reader's
// ReadError with 0.
//
//   Reader reader(path);
//   if (readEverything(path) != 0) ...
//   Parser parser(reader);
//   if (readAll(path) != 0) ...
#pragma once

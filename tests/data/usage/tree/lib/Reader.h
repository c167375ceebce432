// Reader: what the usage blocks of the check's own test may name.
//
//   Reader reader(path);
//   ReadError e = reader.read();
//   if (!e.ok()) ...
#pragma once

namespace qx::lib {

class ReadError {
public:
    bool ok() const;
};

class Reader {
public:
    explicit Reader(const char* path);
    ReadError read();
};

ReadError readAll(const char* path);
int count(const Reader& reader);

} // namespace qx::lib

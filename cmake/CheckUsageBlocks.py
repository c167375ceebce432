#!/usr/bin/env python3
"""Fails when the usage block at the top of a header names a function or type that the tree does not declare.

A header opens with a comment that shows how its types are used; the code lines of that block are the comment lines
indented by two spaces or more. A usage block that names what has been renamed or removed teaches the wrong call, and
no compiler reads it: this check reads the names it calls (``name(``, ``.name(``, ``Type::name(``) and the types it
declares variables of or qualifies names with (``Type name(...)``, ``Type<...>``, ``Type::``), and looks for each in
the code of the tree (comments and strings removed): a function is declared when something in the code names it
before a parenthesis, a type when a class, struct, union, enum, alias, typedef or macro defines it. Names qualified
by std:: and the language's own words are not looked for, and neither are the classes and functions the block
declares itself (a subclass, a caller's helper). A reader's ReadError compared with 0 as if it were a status fails too.

Run by CTest: python3 cmake/CheckUsageBlocks.py <clone> [header...]; with headers, only those are read for usage
blocks (the check's own test hands it a few).
"""
import os
import re
import subprocess
import sys

KEYWORDS = set("""
alignas alignof and asm auto bool break case catch char class const const_cast consteval constexpr constinit continue
co_await co_return co_yield decltype default delete do double dynamic_cast else enum explicit export extern false
float for friend goto if inline int long mutable namespace new noexcept not nullptr operator or override private
protected public register reinterpret_cast requires return short signed sizeof static static_assert static_cast
struct switch template this thread_local throw true try typedef typeid typename union unsigned using virtual void
volatile while final assert
""".split())

# What the standard library and the compiler declare without std:: in front (C functions, fixed-width types).
OUTSIDE = set("""
size_t ssize_t ptrdiff_t intptr_t uintptr_t int8_t int16_t int32_t int64_t uint8_t uint16_t uint32_t uint64_t FILE
printf fprintf snprintf fopen fclose fread fwrite memcpy memset strlen strcmp malloc free
""".split())

SKIP_DIRS = re.compile(r"^(build[^/]*|out|tests/data)/")


def tracked(root):
    try:
        out = subprocess.run(["git", "-C", root, "-c", "core.quotePath=false", "ls-files", "--cached", "--others",
                              "--exclude-standard"], capture_output=True, text=True, check=True).stdout.split("\n")
        return [p for p in out if p]
    except (OSError, subprocess.CalledProcessError):
        paths = []
        for folder, _, names in os.walk(root):
            for name in names:
                paths.append(os.path.relpath(os.path.join(folder, name), root))
        return paths


STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'')
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.S)
LINE_COMMENT = re.compile(r"//[^\n]*")


def code_of(text):
    text = STRING.sub('""', text)
    text = BLOCK_COMMENT.sub(" ", text)
    return LINE_COMMENT.sub("", text)


def declared(root, paths):
    callables, types, read_errors = set(), set(), set()
    for path in paths:
        if SKIP_DIRS.match(path) or not path.endswith((".h", ".hpp", ".c", ".cpp", ".inc")):
            continue
        try:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                code = code_of(f.read())
        except OSError:
            continue
        callables.update(re.findall(r"\b([A-Za-z_]\w*)\s*\(", code))
        types.update(re.findall(r"\b(?:class|struct|union|enum(?:\s+class)?|typename|concept)\s+"
                                r"(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)", code))
        for names in re.findall(r"\bnamespace\s+([A-Za-z_][\w:]*)", code):
            types.update(n for n in names.split("::") if n)
        types.update(re.findall(r"\busing\s+([A-Za-z_]\w*)\s*=", code))
        types.update(re.findall(r"#\s*define\s+([A-Za-z_]\w*)", code))
        types.update(re.findall(r"\btypedef\b[^;]*?\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)?;", code))
        types.update(re.findall(r"\btypedef\b[^;]*?\(\s*\*\s*([A-Za-z_]\w*)\s*\)", code))
        # The names a typedef'd struct or enum gives beside its body.
        types.update(re.findall(r"\}\s*([A-Za-z_]\w*)\s*(?:,\s*\*\s*\w+\s*)*;", code))
        # A ReadError is read with ok() and code(), never compared with 0 as a status is.
        read_errors.update(re.findall(r"\bReadError\s+(?:[A-Za-z_]\w*::)*([A-Za-z_]\w*)\s*\(", code))
    # A type's constructor is called by the type's name.
    callables |= types
    return callables, types, read_errors


def usage_lines(path, text):
    """The code lines of the comment block a header opens with, their trailing comments and strings removed."""
    for number, line in enumerate(text.split("\n"), 1):
        if not line.startswith("//"):
            break
        if not re.match(r"//  +\S", line):
            continue
        body = STRING.sub('""', line[2:])
        body = LINE_COMMENT.sub("", body)
        yield number, body


CALL = re.compile(r"(?<![\w.])((?:[A-Za-z_]\w*::)*)([A-Za-z_]\w*)\((?!\))?")
MEMBER_CALL = re.compile(r"(?:\.|->)([A-Za-z_]\w*)\(")
QUALIFIED = re.compile(r"(?<![\w:])([A-Za-z_]\w*)(?:<[^<>;()]*>)?::")
TEMPLATE = re.compile(r"(?<![\w:.>])([A-Z]\w*)<")
VARIABLE = re.compile(r"^\s*(?:const\s+|static\s+|auto\s+)*((?:[A-Za-z_]\w*::)*)([A-Z]\w*)(?:<[^;()]*>)?"
                      r"\s*[*&]*\s+[A-Za-z_]\w*\s*(?:[;=({]|\[)")


def names_in(body):
    """(name, kind) pairs the line uses: kind "call" for a function, "type" for a type."""
    found = []
    for m in VARIABLE.finditer(body):
        if not m.group(1).startswith("std::"):
            found.append((m.group(2), "type"))
    for m in QUALIFIED.finditer(body):
        if m.group(1) != "std" and not re.search(r"std::\s*$", body[:m.start()]):
            found.append((m.group(1), "type"))
    for m in TEMPLATE.finditer(body):
        found.append((m.group(1), "type"))
    for m in CALL.finditer(body):
        qualifier, name = m.group(1), m.group(2)
        if qualifier.startswith("std::") or name in KEYWORDS:
            continue
        # "Type name(...)" declares name (a variable made by a constructor, or a function the example writes): the
        # type is looked for, not the name.
        before = re.search(r"([A-Za-z_]\w*)\s*(?:<[^;()]*>)?[*&]*\s+[*&]*$", body[:m.start()])
        if before and before.group(1) not in KEYWORDS - {"auto", "void", "bool", "int", "char", "float", "double",
                                                            "const", "unsigned", "long", "short"}:
            continue
        if qualifier == "" and re.search(r"std::\s*$", body[:m.start()]):
            continue
        found.append((name, "call"))
    for m in MEMBER_CALL.finditer(body):
        found.append((m.group(1), "call"))
    return found


def main(argv):
    if len(argv) < 2:
        print("usage: CheckUsageBlocks.py <clone> [header...]", file=sys.stderr)
        return 2
    root = argv[1]
    paths = tracked(root)
    callables, types, read_errors = declared(root, paths)
    headers = argv[2:] or [p for p in paths if p.endswith(".h") and not SKIP_DIRS.match(p)]
    failures = []
    blocks = 0
    for header in sorted(headers):
        try:
            with open(os.path.join(root, header), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError as error:
            failures.append(f"{header}: cannot be read: {error}")
            continue
        seen = False
        lines = list(usage_lines(header, text))
        # Classes the example writes itself (a subclass, a caller) are its own.
        own = set()
        for _, body in lines:
            own.update(re.findall(r"\b(?:class|struct)\s+([A-Za-z_]\w*)", body))
            # and so are the functions it declares ("int32_t writeScene(FILE* file);").
            own.update(re.findall(r"^\s*[A-Za-z_][\w:<>]*[*&]*\s+[*&]*([A-Za-z_]\w*)\([^()]*\)\s*;", body))
        for number, body in lines:
            seen = True
            for name, kind in names_in(body):
                if name in KEYWORDS or name in OUTSIDE or name in own:
                    continue
                known = types if kind == "type" else callables
                if name not in known:
                    what = "type" if kind == "type" else "function"
                    failures.append(f"{header}:{number}: the usage block names the {what} '{name}', which nothing "
                                    f"declares")
            for m in re.finditer(r"(?<![\w.])([A-Za-z_]\w*)\(", body):
                if m.group(1) in read_errors and re.match(r"\([^;]*\)\s*[!=]=\s*0\b", body[m.end() - 1:]):
                    failures.append(f"{header}:{number}: the usage block compares what '{m.group(1)}' answers, a "
                                    f"ReadError, with 0 (read it with ok() and code())")
        blocks += seen
    if failures:
        print("A header's usage block shows calls that compile: every function and type it names is declared.")
        print("\n".join(failures))
        print(f"{len(failures)} names in usage blocks that nothing declares (above).")
        return 1
    print(f"usage blocks: {blocks} headers' blocks name only what is declared")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Checks that the modules under src/ depend only downward.

The order comes from src/modules.txt, the list CMake adds the folders from.
A file may include headers of its own module and of modules below it; a
module's CMake target may link only modules below it. Inside a module that
names parts (the server) the same holds for its parts. A header that includes
another module's header must link that module PUBLIC itself, so that every
user of the header can build it whatever the other modules link. Anything the check could not see is an
error of its own: a folder or part outside the list, a source file outside a
part, a C or C++ file with another ending, an include by a relative path or
not rooted at a module, and a link through a variable or expression.

    check_layers.py [SRC_DIR]   check a tree (default: src/ beside scripts/)
    check_layers.py --self-test check that the checker refuses wrong trees
"""

import pathlib
import re
import sys
import tempfile

SOURCE_SUFFIXES = (".hpp", ".cpp")
FOREIGN_SUFFIXES = (".h", ".hh", ".hxx", ".h++", ".c", ".cc", ".cxx", ".c++", ".ipp", ".inl",
                    ".tpp", ".ixx", ".cppm")
HEADER_SUFFIX = ".hpp"

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
# CMake's command names ignore case.
LINK_CALL = re.compile(r"\btarget_link_libraries\s*\(([^)]*)\)", re.DOTALL | re.IGNORECASE)
TARGET = re.compile(r"^torvish_[a-z_]+$")
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}


class Layers:
    """The module list: modules top to bottom, and the parts of those that have them."""

    def __init__(self, text):
        self.modules = []
        self.parts = {}
        for line in text.splitlines():
            words = line.split("#", 1)[0].split()
            if words:
                self.modules.append(words[0])
                if len(words) > 1:
                    self.parts[words[0]] = words[1:]

    def rank(self, module):
        return self.modules.index(module)

    def module_of_target(self, name):
        """torvish_platform_desktop belongs to platform; other names to none."""
        bare = name.removeprefix("torvish_")
        for module in sorted(self.modules, key=len, reverse=True):
            if bare == module or bare.startswith(module + "_"):
                return module
        return None


def read_layers(src):
    listing = src / "modules.txt"
    if not listing.is_file():
        return None
    return Layers(listing.read_text(encoding="utf-8"))


def placement_problems(src, layers):
    """Folders and files the other checks would not look at."""
    problems = []
    for entry in sorted(src.iterdir()):
        if entry.is_dir() and entry.name not in layers.modules:
            problems.append(f"{entry.name}/: a module folder that src/modules.txt does not list")
        elif entry.is_file() and entry.name not in ("CMakeLists.txt", "modules.txt"):
            problems.append(f"{entry.name}: a file outside every module")
    for module, parts in layers.parts.items():
        folder = src / module
        if not folder.is_dir():
            continue
        for entry in sorted(folder.iterdir()):
            if entry.is_dir() and entry.name not in parts:
                problems.append(f"{module}/{entry.name}/: a part that src/modules.txt does not list")
            elif entry.is_file() and entry.suffix in SOURCE_SUFFIXES + FOREIGN_SUFFIXES:
                problems.append(f"{module}/{entry.name}: a source file outside the parts of {module}")
    for path in sorted(src.rglob("*")):
        if path.is_file() and path.suffix in FOREIGN_SUFFIXES:
            problems.append(f"{path.relative_to(src)}: C and C++ files end in .hpp or .cpp")
    return problems


def part_of(layers, parts):
    """The part a path below src/ (or an include) lies in, when its module has parts."""
    module = parts[0]
    if module in layers.parts and len(parts) > 2 and parts[1] in layers.parts[module]:
        return parts[1]
    return None


def source_files(src, layers):
    for path in sorted(src.rglob("*")):
        relative = path.relative_to(src).parts
        if path.is_file() and path.suffix in SOURCE_SUFFIXES + FOREIGN_SUFFIXES \
                and relative[0] in layers.modules:
            yield path, relative


def module_includes(src, layers):
    """(path, where, own module, own part, included module, included part, problem)."""
    for path, relative in source_files(src, layers):
        own = relative[0]
        own_part = part_of(layers, relative)
        text = path.read_text(encoding="utf-8", errors="replace")
        for bracket, included in INCLUDE.findall(text):
            closing = ">" if bracket == "<" else '"'
            where = f"{path.relative_to(src)}: includes {bracket}{included}{closing}"
            parts = included.split("/")
            if ".." in parts or included.startswith("/"):
                yield path, where, own, own_part, None, None, "an include by a relative or absolute path"
                continue
            target = parts[0]
            if target not in layers.modules:
                if bracket == '"':
                    yield path, where, own, own_part, None, None, "an include not rooted at a module"
                continue
            yield path, where, own, own_part, target, part_of(layers, parts), None


def include_problems(src, layers):
    problems = []
    for _, where, own, own_part, target, target_part, problem in module_includes(src, layers):
        if problem:
            problems.append(f"{where} ({problem})")
        elif layers.rank(target) < layers.rank(own):
            problems.append(f"{where} (module {target} is above {own})")
        elif own == target and own_part and target_part:
            order = layers.parts[own]
            if order.index(target_part) < order.index(own_part):
                problems.append(f"{where} ({own}/{target_part} is above {own}/{own_part})")
    return problems


def read_links(src, layers):
    """Each module's direct links to other modules as {module: {"PUBLIC": set, "PRIVATE": set}},
    and the links the check cannot follow."""
    links = {module: {"PUBLIC": set(), "PRIVATE": set()} for module in layers.modules}
    problems = []
    for cmake in sorted(src.rglob("CMakeLists.txt")):
        text = re.sub(r"#[^\n]*", "", cmake.read_text(encoding="utf-8"))
        for arguments in LINK_CALL.findall(text):
            words = arguments.split()
            if not words:
                continue
            target, rest = words[0], words[1:]
            where = f"{cmake.relative_to(src)}: target_link_libraries({target} …)"
            if "$" in target:
                problems.append(f"{where} (a target named through a variable)")
                continue
            # A target belongs to the module whose folder defines it, whatever its name.
            own = cmake.relative_to(src).parts[0] if cmake.parent != src else None
            if own not in layers.modules:
                continue
            scope = "PRIVATE"
            for word in rest:
                if word in LINK_KEYWORDS:
                    scope = "PRIVATE" if word == "PRIVATE" else "PUBLIC"
                elif "$" in word:
                    problems.append(f"{where} links {word} (a link through a variable or "
                                    f"expression; name the target)")
                elif TARGET.match(word):
                    other = layers.module_of_target(word)
                    if other is None:
                        problems.append(f"{where} links {word} (no such module)")
                    elif layers.rank(other) < layers.rank(own):
                        problems.append(f"{where} links {word} (module {other} is above {own})")
                    elif other != own:
                        links[own][scope].add(other)
    return links, problems


def header_link_problems(src, layers, links):
    problems = []
    for path, where, own, _, target, _, problem in module_includes(src, layers):
        if problem or target is None or target == own or path.suffix != HEADER_SUFFIX:
            continue
        if layers.rank(target) > layers.rank(own) and target not in links[own]["PUBLIC"]:
            problems.append(f"{where} (torvish_{own} does not link torvish_{target} PUBLIC)")
    return problems


def check(src):
    layers = read_layers(src)
    if layers is None:
        return [f"{src / 'modules.txt'}: the module list is missing"]
    links, link_problems = read_links(src, layers)
    return (placement_problems(src, layers) + include_problems(src, layers) + link_problems
            + header_link_problems(src, layers, links))


MODULE_LIST = "main\nserver routes jobs state http\ngame\ncloud\nstorage\nplatform\n"

CLEAN_TREE = {
    "modules.txt": MODULE_LIST,
    "CMakeLists.txt": "add_subdirectory(cloud)\n",
    "server/CMakeLists.txt": "target_link_libraries(torvish_server PUBLIC torvish_game\n"
                             "  PRIVATE torvish_cloud)\n",
    "server/routes/r.cpp": '#include "server/jobs/j.hpp"\n#include "server/http/h.hpp"\n',
    "server/jobs/j.hpp": '#include "server/state/s.hpp"\n#include "game/g.hpp"\n',
    "server/jobs/j.cpp": '#include "cloud/c.hpp"\n',
    "server/embed.cmake": "# not a source file\n",
    "game/CMakeLists.txt": "target_link_libraries(torvish_game PUBLIC torvish_storage)\n",
    "game/g.hpp": '#include "storage/s.hpp"\n',
    "cloud/c.hpp": '#include "storage/json.hpp"\n#include <vector>\n#include <curl/curl.h>\n',
    "cloud/CMakeLists.txt": "# links torvish_server in a comment only\n"
                            "target_link_libraries(torvish_cloud PUBLIC torvish_storage\n"
                            "  PRIVATE torvish_platform_desktop PkgConfig::CURL)\n",
    "storage/CMakeLists.txt": "target_link_libraries(torvish_storage PUBLIC torvish_platform)\n",
    "storage/s.hpp": '#include "platform/p.hpp"\n',
}

# Each wrong tree, and a part of the problem the check must give for it.
WRONG_TREES = {
    "include of a module above": (
        {"storage/a.hpp": '#include "server/state/x.hpp"\n'}, "module server is above storage"),
    "angle-bracket include of a module above": (
        {"storage/a.cpp": "#include <game/g.hpp>\n"}, "module game is above storage"),
    "include by a relative path": (
        {"cloud/a.cpp": '#include "../game/g.hpp"\n'}, "relative or absolute path"),
    "include not rooted at a module": (
        {"cloud/a.cpp": '#include "game_helpers.hpp"\n'}, "not rooted at a module"),
    "link of a module above": (
        {"cloud/CMakeLists.txt": "target_link_libraries(torvish_cloud PUBLIC torvish_game)\n"},
        "module game is above cloud"),
    "link of a module above by a target of another name": (
        {"cloud/CMakeLists.txt": "target_link_libraries(cloud_objects PRIVATE torvish_server)\n"},
        "module server is above cloud"),
    "link in upper-case letters": (
        {"cloud/CMakeLists.txt": "TARGET_LINK_LIBRARIES(torvish_cloud PUBLIC torvish_game)\n"},
        "module game is above cloud"),
    "link through a variable": (
        {"cloud/CMakeLists.txt": "set(upper torvish_game)\n"
                                 "target_link_libraries(torvish_cloud PUBLIC ${upper})\n"},
        "a link through a variable"),
    "link through a generator expression": (
        {"cloud/CMakeLists.txt": "target_link_libraries(torvish_cloud PRIVATE "
                                 "$<$<BOOL:ON>:torvish_game>)\n"},
        "a link through a variable or expression"),
    "target named through a variable": (
        {"cloud/CMakeLists.txt": "set(me torvish_cloud)\n"
                                 "target_link_libraries(${me} PUBLIC torvish_storage)\n"},
        "a target named through a variable"),
    "server part above": (
        {"server/state/a.hpp": '#include "server/routes/router.hpp"\n'},
        "server/routes is above server/state"),
    "transport including the state": (
        {"server/http/a.cpp": '#include "server/state/s.hpp"\n'},
        "server/state is above server/http"),
    "module folder outside the list": (
        {"extras/a.cpp": '#include "storage/s.hpp"\n'}, "extras/: a module folder"),
    "server part outside the list": (
        {"server/tools/a.cpp": '#include "server/routes/r.hpp"\n'}, "server/tools/: a part"),
    "source file directly in the server": (
        {"server/a.cpp": '#include "server/routes/r.hpp"\n'}, "outside the parts of server"),
    "source file directly in src": ({"a.cpp": "int x;\n"}, "a.cpp: a file outside every module"),
    "a .h file": (
        {"cloud/legacy.h": '#include "storage/s.hpp"\n'}, "end in .hpp or .cpp"),
    "header including a module linked only privately": (
        {"server/jobs/k.hpp": '#include "cloud/c.hpp"\n'},
        "torvish_server does not link torvish_cloud PUBLIC"),
    "header including a module reached only through another": (
        {"server/jobs/k.hpp": '#include "storage/s.hpp"\n'},
        "torvish_server does not link torvish_storage PUBLIC"),
}


def self_test():
    """A clean tree passes; each kind of wrong dependency or blind spot is found."""
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        def tree(name, files):
            root = pathlib.Path(folder) / name.replace(" ", "-")
            for relative, text in files.items():
                (root / relative).parent.mkdir(parents=True, exist_ok=True)
                (root / relative).write_text(text, encoding="utf-8")
            return root

        if problems := check(tree("clean", CLEAN_TREE)):
            failures.append(f"clean tree refused: {problems}")
        for name, (files, expected) in WRONG_TREES.items():
            problems = check(tree(name, {**CLEAN_TREE, **files}))
            if not any(expected in problem for problem in problems):
                failures.append(f"not found: {name} (got {problems})")
        without_list = {k: v for k, v in CLEAN_TREE.items() if k != "modules.txt"}
        if not check(tree("no module list", without_list)):
            failures.append("not found: a tree without its module list")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


def main(arguments):
    if arguments == ["--self-test"]:
        return self_test()
    src = pathlib.Path(arguments[0]) if arguments else pathlib.Path(__file__).parent.parent / "src"
    problems = check(src)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

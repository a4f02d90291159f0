#!/usr/bin/env python3
"""Checks that the modules under src/ depend only downward.

A file may include headers of its own module and of modules below it; a
module's CMake target may link only modules below it. Inside the server
module the same holds for its parts: routes above jobs above state, and the
HTTP transport below all three.

    check_layers.py [SRC_DIR]   check a tree (default: src/ beside scripts/)
    check_layers.py --self-test check that the checker refuses wrong trees
"""

import pathlib
import re
import sys
import tempfile

# Top to bottom.
MODULES = ["main", "server", "update", "discord", "user_maps", "bootstrap", "skin_install",
           "game", "cloud", "settings", "pack", "storage", "platform"]
SERVER_PARTS = ["routes", "jobs", "state", "http"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
LINK_CALL = re.compile(r"target_link_libraries\(\s*(\w+)([^)]*)\)", re.DOTALL)
TARGET = re.compile(r"\btorvish_([a-z_]+)")


def module_of_target(name):
    """torvish_platform_desktop belongs to platform; unknown names to none."""
    for module in sorted(MODULES, key=len, reverse=True):
        if name == module or name.startswith(module + "_"):
            return module
    return None


def include_problems(src):
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".hpp", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src).parts
        own = relative[0]
        if own not in MODULES:
            continue
        own_part = relative[1] if own == "server" and len(relative) > 2 else None
        for included in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            parts = included.split("/")
            target = parts[0]
            if target not in MODULES:
                continue
            where = f"{path.relative_to(src)}: includes {included}"
            if MODULES.index(target) < MODULES.index(own):
                problems.append(f"{where} (module {target} is above {own})")
            elif own == "server" and target == "server" and own_part in SERVER_PARTS:
                target_part = parts[1] if len(parts) > 2 else None
                if target_part not in SERVER_PARTS:
                    continue
                if SERVER_PARTS.index(target_part) < SERVER_PARTS.index(own_part):
                    problems.append(f"{where} (server/{target_part} is above server/{own_part})")
    return problems


def link_problems(src):
    problems = []
    for cmake in sorted(src.glob("*/CMakeLists.txt")):
        text = re.sub(r"#[^\n]*", "", cmake.read_text(encoding="utf-8"))
        for target, arguments in LINK_CALL.findall(text):
            own = module_of_target(target.removeprefix("torvish_"))
            if own is None:
                continue
            for linked in TARGET.findall(arguments):
                other = module_of_target(linked)
                if other is not None and MODULES.index(other) < MODULES.index(own):
                    problems.append(f"{cmake.relative_to(src)}: {target} links torvish_{linked} "
                                    f"(module {other} is above {own})")
    return problems


def check(src):
    return include_problems(src) + link_problems(src)


def self_test():
    """A clean tree passes; each kind of wrong dependency is found."""
    wrong_trees = {
        "include of a module above": {"storage/a.hpp": '#include "server/state/x.hpp"\n'},
        "link of a module above": {
            "cloud/CMakeLists.txt": "target_link_libraries(torvish_cloud PUBLIC torvish_game)\n"},
        "server part above": {"server/state/a.hpp": '#include "server/routes/router.hpp"\n'},
        "transport including the state": {"server/http/a.cpp": '#include "server/state/s.hpp"\n'},
    }
    clean = {
        "server/routes/r.cpp": '#include "server/jobs/j.hpp"\n#include "server/http/h.hpp"\n',
        "server/jobs/j.hpp": '#include "server/state/s.hpp"\n#include "cloud/c.hpp"\n',
        "cloud/c.hpp": '#include "storage/json.hpp"\n#include <vector>\n',
        "cloud/CMakeLists.txt": "# links torvish_server in a comment only\n"
                                "target_link_libraries(torvish_cloud PUBLIC torvish_storage\n"
                                "  PRIVATE torvish_platform_desktop)\n",
    }
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        def tree(name, files):
            root = pathlib.Path(folder) / name
            for relative, text in files.items():
                (root / relative).parent.mkdir(parents=True, exist_ok=True)
                (root / relative).write_text(text, encoding="utf-8")
            return root

        if problems := check(tree("clean", clean)):
            failures.append(f"clean tree refused: {problems}")
        for name, files in wrong_trees.items():
            if not check(tree(name.replace(" ", "-"), {**clean, **files})):
                failures.append(f"not found: {name}")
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

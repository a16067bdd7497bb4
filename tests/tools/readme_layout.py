#!/usr/bin/env python3
"""The README's map of the bench's rooms must match host/: every folder of
host/ is a line `  NAME/ ...` of the Layout block, and every such line is a
folder. The rooms and the order of their dependencies are host/CMakeLists.txt's.

  readme_layout.py SOURCE_DIR
"""
import os
import re
import sys


def main():
    top = sys.argv[1]
    with open(os.path.join(top, "README.md"), encoding="utf-8") as f:
        text = f.read()
    start = text.index("\n## Layout")
    block = text[start:text.index("```", text.index("```", start) + 3)]
    named = re.findall(r"^  ([a-z]+)/ ", block, re.M)
    folders = sorted(d for d in os.listdir(os.path.join(top, "host"))
                     if os.path.isdir(os.path.join(top, "host", d)))
    problems = [f"host/{d}/ is not in the README's Layout map" for d in folders if d not in named]
    problems += [f"the README's Layout map names host/{d}/, which does not exist" for d in named if d not in folders]
    for p in problems:
        print("FAIL " + p)
    print(f"readme layout: {len(folders) - len([p for p in problems if 'is not in' in p])} passed, "
          f"{len(problems)} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

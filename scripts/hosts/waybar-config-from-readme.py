#!/usr/bin/python3
"""Writes a waybar config whose custom module is the README's waybar snippet,
pasted as it stands: the first fenced block of README.md that runs
`quillbar --bar=waybar`. The snippet is either a whole config (with its own
"modules-..." lists) or the module's entry alone, which then goes into the
bar's left modules.

  waybar-config-from-readme.py README OUT
"""
import json
import re
import sys


def snippet(readme):
    """The first fenced block that runs quillbar --bar=waybar and reads as
    waybar configuration (the command line's synopsis does not)."""
    for block in re.findall(r"^```[a-z]*\n(.*?)^```", readme, re.S | re.M):
        if "--bar=waybar" in block:
            module = parse(block)
            if module is not None:
                return module
    sys.exit("README.md holds no waybar configuration running quillbar --bar=waybar")


def parse(text):
    # waybar reads JSON with // comments and trailing commas; so may a
    # snippet be written.
    without_comments = re.sub(r'("(?:\\.|[^"\\])*")|//[^\n]*', lambda m: m.group(1) or "", text)
    body = re.sub(r",\s*([}\]])", r"\1", without_comments.strip().rstrip(","))
    for candidate in (body, "{" + body + "}"):
        try:
            value = json.loads(candidate)
        except json.JSONDecodeError:
            continue
        if isinstance(value, dict):
            return value
    return None


def main(readme_path, out_path):
    with open(readme_path) as readme:
        module = snippet(readme.read())
    config = {"layer": "top", "position": "top", "height": 30}
    if any(key.startswith("modules-") for key in module):
        config.update(module)
    else:
        config.update(module)
        config["modules-left"] = [key for key in module if key.startswith("custom/")]
    config.setdefault("modules-right", ["tray"])
    with open(out_path, "w") as out:
        json.dump(config, out, indent=2)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])

#!/usr/bin/env python3
"""Checks that every repository path the documents name exists.

    python3 scripts/check-doc-paths.py [PLANNED_PATH...]

In README.md, CONTRIBUTING.md and docs/*.md, a path in backticks that starts
with a top-level folder of the repository (`src/...`, `host/...`) is read
from the top of the repository, and a link from the document's own folder.
Paths of a build tree (`cli/ebbon` in build/linux) are listed below;
PLANNED_PATH arguments are paths that a change under way will add.  Prints
each missing path and exits 1 if there is one.
"""
import glob
import os
import re
import sys

TOPS = ('include/', 'src/', 'host/', 'cli/', 'python/', 'tests/', 'tools/', 'bench/', 'cmake/',
        'scripts/', 'examples/', 'docs/', 'js/', '.ci/')
TOP_FILES = ('CMakeLists.txt', 'CHANGELOG.md', 'README.md', 'CONTRIBUTING.md')
# Made by a build, not in the repository.
BUILT = {'cli/ebbon', 'cli/ebbon.1', 'python/build/', 'python/ebbon.egg-info/'}


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    allowed = BUILT | set(sys.argv[1:])
    missing = checked = 0
    for doc in ['README.md', 'CONTRIBUTING.md'] + sorted(glob.glob('docs/*.md')):
        text = open(doc, encoding='utf-8').read()
        for path in re.findall(r'`([^`\s]+)`', text):
            path = path.rstrip('.,;:')
            if not (path.startswith(TOPS) or path in TOP_FILES) or any(c in path for c in '*<$…{'):
                continue
            checked += 1
            if not os.path.exists(path) and path not in allowed:
                print(f'{doc}: `{path}` does not exist')
                missing += 1
        for link in re.findall(r'\]\(([^)#\s]+)', text):
            if link.startswith(('http:', 'https:')):
                continue
            checked += 1
            path = os.path.normpath(os.path.join(os.path.dirname(doc), link))
            if not os.path.exists(path) and path not in allowed:
                print(f'{doc}: link {link} ({path}) does not exist')
                missing += 1
    print(f'{checked} paths checked, {missing} missing')
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())

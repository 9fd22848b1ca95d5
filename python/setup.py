"""Builds the extension ebbon._ebbon with the project's CMake and puts it
into the package; the extension holds the module itself.

    /usr/bin/python3 -m pip install --no-build-isolation ./python

Environment: EBBON_CMAKE_BUILD_DIR, the CMake build folder to use (default:
one under setuptools' build folder); one that is already configured (the
Linux build of the test stages) keeps its own options, tests and benchmarks
included, and gains only the extension; EBBON_JOBS, parallel compile jobs
(default: the processor count).
"""

import glob
import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)


def project_version():
    with open(os.path.join(TOP, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"^project\(ebbon VERSION ([0-9.]+)", f.read(), re.M).group(1)


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = os.environ.get("EBBON_CMAKE_BUILD_DIR") or os.path.join(os.path.abspath(self.build_temp), "cmake")
        jobs = os.environ.get("EBBON_JOBS") or str(os.cpu_count() or 1)
        if os.path.exists(os.path.join(build, "CMakeCache.txt")):
            # A build of the whole project: the interpreter behind a virtual
            # environment, which outlives it.
            options = ["-DEBBON_BUILD_PYTHON=ON", f"-DPython_EXECUTABLE={os.path.realpath(sys.executable)}"]
        else:
            options = ["-DCMAKE_BUILD_TYPE=Release", "-DEBBON_BUILD_PYTHON=ON", "-DEBBON_BUILD_TESTS=OFF",
                       "-DEBBON_BUILD_BENCH=OFF", f"-DPython_EXECUTABLE={sys.executable}"]
        subprocess.run(["cmake", "-S", TOP, "-B", build] + options, check=True)
        subprocess.run(["cmake", "--build", build, "--target", "_ebbon", "-j", jobs], check=True)
        built = os.path.join(build, "python", "ebbon")
        target = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        os.makedirs(target, exist_ok=True)
        for path in glob.glob(os.path.join(built, "_ebbon*.so")):
            shutil.copy2(path, target)


if not os.path.exists(os.path.join(TOP, "host", "CMakeLists.txt")):
    sys.exit(f"setup.py: {TOP} is not the ebbon source tree; install from the repository's python/ folder")

setup(version=project_version(), ext_modules=[CMakeExtension("ebbon._ebbon")], cmdclass={"build_ext": CMakeBuild})

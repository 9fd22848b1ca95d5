"""The Examples of the package's docstrings run and give what they show."""
import doctest
import importlib
import warnings

import pytest

from conftest import TOP

MODULES = ["ebbon", "ebbon._inputs", "ebbon._frames", "ebbon._ebbon"]


@pytest.mark.parametrize("name", MODULES)
def test_examples(name, monkeypatch):
    monkeypatch.chdir(TOP)  # the examples' station files
    module = importlib.import_module(name)
    finder = doctest.DocTestFinder(exclude_empty=True)
    tests = [t for t in finder.find(module, name, globs=vars(module).copy()) if t.examples]
    assert tests, f"{name} has no examples"
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE | doctest.ELLIPSIS)
    report = []
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", UserWarning)
        for test in tests:
            runner.run(test, out=report.append)
    assert not runner.failures, "".join(report)

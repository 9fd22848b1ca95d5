# The API page of the Python package ebbon, built by Debian's Sphinx from the
# installed package's docstrings (numpydoc form):
#   python -m sphinx -W -q -b html docs/python OUT
# scripts/stages/70-python.sh builds it, warnings as errors.
project = "ebbon"
author = "the ebbon developers"
extensions = ["sphinx.ext.autodoc", "numpydoc"]
# The members are listed by index.rst, not again by numpydoc's tables.
numpydoc_show_class_members = False
autodoc_member_order = "bysource"
# The signatures show the hints as written (ZoneLike, Instant, ...).
autodoc_typehints = "signature"
autodoc_type_aliases = {name: f"ebbon._inputs.{name}" for name in ("Instant", "DateLike", "ZoneLike", "StepLike")}
html_theme = "alabaster"
html_theme_options = {"nosidebar": True}
exclude_patterns = []

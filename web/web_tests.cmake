# The web page's tests (filled below).

# Writes the site's service worker (cmake -P): the template TEMPLATE with the
# list of FILES (relative to SITE) and their SHA-256, into SITE/sw.js, versioned
# by VERSION and a hash over that list. The file is rewritten only when it changes.
# The list is a JSON object (names and hashes hold no quotes), the template
# reads it from a string.
set(list "")
set(all "")
foreach(name IN LISTS FILES)
  file(SHA256 "${SITE}/${name}" hash)
  if(list)
    string(APPEND list ",")
  endif()
  string(APPEND list "\"${name}\":\"${hash}\"")
  string(APPEND all "${name} ${hash}\n")
endforeach()
set(list "{${list}}")
string(SHA256 site_hash "${all}")
string(SUBSTRING "${site_hash}" 0 16 site_hash)
set(VOSTEK_SITE_VERSION "${VERSION}-${site_hash}")
set(VOSTEK_SITE_FILES "${list}")
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)

# The version is written in one place, project(VERSION). Everything else that
# names it is made from it here, at configure time: the Windows version
# resource and manifest, the AppStream metainfo's releases and the Debian
# package's changelog. The release notes come from CHANGELOG.md alone.

# The window's caption is the layout's own text, and says the version too.
# It is not rewritten, since the layout is the window's design; a caption
# that disagrees with the project is a mistake to fix by hand, found here.
set(layout "${PROJECT_SOURCE_DIR}/src/Unit1.layout")
file(STRINGS "${layout}" caption_lines REGEX "^  Caption = 'Velkaro v[^']*'$")
list(LENGTH caption_lines caption_count)
if(NOT caption_count EQUAL 1)
  message(FATAL_ERROR "src/Unit1.layout: found ${caption_count} window captions "
                      "of the form 'Velkaro vX.Y', not one")
endif()
string(REGEX REPLACE "^  Caption = 'Velkaro v([^']*)'$" "\\1" caption_version "${caption_lines}")
if(NOT caption_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The window's caption in src/Unit1.layout says 'Velkaro v${caption_version}', "
                      "but project(VERSION) is ${PROJECT_VERSION}: change the caption with the "
                      "version.")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${layout}")

# Windows wants four numbers; the ones project() leaves out are 0.
foreach(part MAJOR MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    set(VELKARO_VERSION_${part} 0)
  else()
    set(VELKARO_VERSION_${part} ${PROJECT_VERSION_${part}})
  endif()
endforeach()
set(VELKARO_VERSION_QUAD "${VELKARO_VERSION_MAJOR}.${VELKARO_VERSION_MINOR}.${VELKARO_VERSION_PATCH}.${VELKARO_VERSION_TWEAK}")
set(VELKARO_VERSION_COMMAS "${VELKARO_VERSION_MAJOR}, ${VELKARO_VERSION_MINOR}, ${VELKARO_VERSION_PATCH}, ${VELKARO_VERSION_TWEAK}")

# CHANGELOG.md: "## VERSION - YYYY-MM-DD" headings, newest first, each with
# its notes as "- " items, continued on indented lines. Read into
# VELKARO_RELEASES (the versions, newest first) and, for each version V,
# VELKARO_RELEASE_DATE_V and VELKARO_RELEASE_NOTES_V (a list, one note an
# entry, its lines joined by spaces).
set(changelog "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${changelog}")
file(STRINGS "${changelog}" changelog_lines ENCODING UTF-8)
set(VELKARO_RELEASES "")
set(release "")
set(note "")
macro(velkaro_end_note)
  if(NOT note STREQUAL "")
    list(APPEND VELKARO_RELEASE_NOTES_${release} "${note}")
    set(note "")
  endif()
endmacro()
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## ")
    velkaro_end_note()
    if(NOT line MATCHES "^## ([0-9]+(\\.[0-9]+)*) - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
      message(FATAL_ERROR "CHANGELOG.md: '${line}' is no heading of the form "
                          "'## VERSION - YYYY-MM-DD'")
    endif()
    set(release "${CMAKE_MATCH_1}")
    list(APPEND VELKARO_RELEASES "${release}")
    set(VELKARO_RELEASE_DATE_${release} "${CMAKE_MATCH_3}")
    set(VELKARO_RELEASE_NOTES_${release} "")
  elseif(release STREQUAL "")
    continue()
  elseif(line MATCHES "^- (.*)$")
    velkaro_end_note()
    set(note "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  +(.*)$" AND NOT note STREQUAL "")
    string(APPEND note " ${CMAKE_MATCH_1}")
  elseif(line STREQUAL "")
    velkaro_end_note()
  else()
    message(FATAL_ERROR "CHANGELOG.md: '${line}' is neither a heading nor part of a note")
  endif()
endforeach()
velkaro_end_note()
list(GET VELKARO_RELEASES 0 newest_release)
if(NOT newest_release STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md: the newest release is ${newest_release}, but "
                      "project(VERSION) is ${PROJECT_VERSION}: write its notes first.")
endif()
foreach(release IN LISTS VELKARO_RELEASES)
  if(VELKARO_RELEASE_NOTES_${release} STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md: release ${release} has no notes")
  endif()
endforeach()

# The notes as plain text: Markdown's code and emphasis marks dropped, and
# (for XML) the three special characters escaped.
function(velkaro_plain_note out note)
  string(REPLACE "`" "" note "${note}")
  string(REPLACE "**" "" note "${note}")
  set(${out} "${note}" PARENT_SCOPE)
endfunction()

# The metainfo's <releases>, newest first.
set(VELKARO_RELEASES_XML "")
foreach(release IN LISTS VELKARO_RELEASES)
  string(APPEND VELKARO_RELEASES_XML
         "    <release version=\"${release}\" date=\"${VELKARO_RELEASE_DATE_${release}}\">\n"
         "      <description>\n        <ul>\n")
  foreach(note IN LISTS VELKARO_RELEASE_NOTES_${release})
    velkaro_plain_note(note "${note}")
    string(REPLACE "&" "&amp;" note "${note}")
    string(REPLACE "<" "&lt;" note "${note}")
    string(REPLACE ">" "&gt;" note "${note}")
    string(APPEND VELKARO_RELEASES_XML "          <li>${note}</li>\n")
  endforeach()
  string(APPEND VELKARO_RELEASES_XML "        </ul>\n      </description>\n    </release>\n")
endforeach()
string(REGEX REPLACE "\n$" "" VELKARO_RELEASES_XML "${VELKARO_RELEASES_XML}")

# A date as Debian's changelog writes it, RFC 5322 at midnight UTC: the day of
# the week by Zeller's congruence.
function(velkaro_rfc5322_date out date)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" unused "${date}")
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  set(m ${month})
  set(y ${year})
  if(m LESS 3)
    math(EXPR m "${m} + 12")
    math(EXPR y "${y} - 1")
  endif()
  # 0 is Saturday.
  math(EXPR weekday "(${day} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
  set(days Sat Sun Mon Tue Wed Thu Fri)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET days ${weekday} day_name)
  math(EXPR month_index "${month} - 1")
  list(GET months ${month_index} month_name)
  if(day LESS 10)
    set(day "0${day}")
  endif()
  set(${out} "${day_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# The Debian package's changelog, in Debian's format, each note wrapped at 80
# columns.
function(velkaro_debian_changelog out package maintainer)
  set(text "")
  foreach(release IN LISTS VELKARO_RELEASES)
    string(APPEND text "${package} (${release}) unstable; urgency=medium\n\n")
    foreach(note IN LISTS VELKARO_RELEASE_NOTES_${release})
      velkaro_plain_note(note "${note}")
      string(REPLACE " " ";" words "${note}")
      set(line "  *")
      foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(length GREATER 80)
          string(APPEND text "${line}\n")
          set(line "    ${word}")
        else()
          string(APPEND line " ${word}")
        endif()
      endforeach()
      string(APPEND text "${line}\n")
    endforeach()
    velkaro_rfc5322_date(date "${VELKARO_RELEASE_DATE_${release}}")
    string(APPEND text "\n -- ${maintainer}  ${date}\n\n")
  endforeach()
  string(REGEX REPLACE "\n\n$" "\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

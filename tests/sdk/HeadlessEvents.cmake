# Runs the game binary headless for a few minutes of game time in a fresh data
# folder (under EMULATOR when cross built), with a local remote document, and
# checks the analytics log it leaves:
# every line one JSON object {"t", "session", "name", "params"} in that order,
# and the start-up and first play-time events present.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/data)
file(WRITE ${OUT}/remote.json "{\"ads_interval\": 20, \"show_open_ads\": false}")
# One second a frame: 150 frames pass the two-minute milestone.
execute_process(
  COMMAND ${EMULATOR} ${BIN} --headless --fixed-dt 1 --frames 150 --data-dir ${OUT}/data --remote-config ${OUT}/remote.json --consent accept
  RESULT_VARIABLE status OUTPUT_FILE ${OUT}/run.log ERROR_FILE ${OUT}/run.log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "headless run ended with status ${status} (log: ${OUT}/run.log)")
endif()

set(log ${OUT}/data/analytics/events.jsonl)
if(NOT EXISTS ${log})
  message(FATAL_ERROR "no ${log}")
endif()
file(READ ${log} text)
if(NOT text MATCHES "\n$")
  message(FATAL_ERROR "the last line of ${log} is not terminated")
endif()
# Keep brackets and semicolons out of CMake's list splitting.
string(REPLACE ";" "\\;" text "${text}")
string(REGEX REPLACE "\n$" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(names)
set(first_session)
foreach(line IN LISTS lines)
  string(JSON kind ERROR_VARIABLE error TYPE "${line}")
  if(error OR NOT kind STREQUAL "OBJECT")
    message(FATAL_ERROR "not a JSON object: ${line}")
  endif()
  string(JSON count LENGTH "${line}")
  if(NOT count EQUAL 4)
    message(FATAL_ERROR "expected 4 members: ${line}")
  endif()
  # CMake's reader sorts members, so the order outside tools rely on is checked on the text.
  if(NOT line MATCHES "^{\"t\":[0-9]+,\"session\":\"[^\"]+\",\"name\":\"[^\"]+\",\"params\":{.*}}$")
    message(FATAL_ERROR "members not in the order t, session, name, params: ${line}")
  endif()
  string(JSON t_type TYPE "${line}" t)
  string(JSON t GET "${line}" t)
  string(JSON session_type TYPE "${line}" session)
  string(JSON session GET "${line}" session)
  string(JSON name_type TYPE "${line}" name)
  string(JSON name GET "${line}" name)
  string(JSON params_type TYPE "${line}" params)
  if(NOT t_type STREQUAL "NUMBER" OR NOT t MATCHES "^[0-9]+$" OR NOT session_type STREQUAL "STRING"
     OR session STREQUAL "" OR NOT name_type STREQUAL "STRING" OR name STREQUAL ""
     OR NOT params_type STREQUAL "OBJECT")
    message(FATAL_ERROR "malformed event: ${line}")
  endif()
  if(NOT first_session)
    set(first_session ${session})
  elseif(NOT session STREQUAL first_session)
    message(FATAL_ERROR "one short run should be one session: ${line}")
  endif()
  list(APPEND names ${name})
endforeach()

foreach(expected first_open session_start session_2m)
  list(FIND names ${expected} at)
  if(at EQUAL -1)
    message(FATAL_ERROR "event ${expected} missing from ${log}; logged: ${names}")
  endif()
endforeach()
list(GET names 0 first)
if(NOT first STREQUAL "first_open")
  message(FATAL_ERROR "the first event is ${first}, expected first_open")
endif()

# A player who declines is not tracked: the same run leaves no analytics log at all.
file(MAKE_DIRECTORY ${OUT}/declined)
execute_process(
  COMMAND ${EMULATOR} ${BIN} --headless --fixed-dt 1 --frames 150 --data-dir ${OUT}/declined --remote-config ${OUT}/remote.json --consent decline
  RESULT_VARIABLE status OUTPUT_FILE ${OUT}/declined.log ERROR_FILE ${OUT}/declined.log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "headless run ended with status ${status} (log: ${OUT}/declined.log)")
endif()
if(EXISTS ${OUT}/declined/analytics/events.jsonl)
  message(FATAL_ERROR "a declined run left an analytics log")
endif()

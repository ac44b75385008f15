# Runs the game binary headless over one step script in a fresh data folder
# (under EMULATOR, qemu-user, when the binary was cross built).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/data ${OUT}/shots)
# A script may name the scene it drives ("scene": "WidgetGallery"); the game's own otherwise.
file(READ ${SCRIPT} script_json)
string(JSON scene ERROR_VARIABLE no_scene GET "${script_json}" scene)
set(scene_args)
if(NOT no_scene)
  set(scene_args --scene ${scene})
endif()
# and how house ads fill ("ads": "fill").
string(JSON ads ERROR_VARIABLE no_ads GET "${script_json}" ads)
if(NOT no_ads)
  list(APPEND scene_args --ads ${ads})
endif()
# and a remote configuration of its own ("remoteConfig": a file below tests/scenarios).
string(JSON remote ERROR_VARIABLE no_remote GET "${script_json}" remoteConfig)
if(NOT no_remote)
  list(APPEND scene_args --remote-config ${CMAKE_CURRENT_LIST_DIR}/${remote})
endif()
# and the random source's seed ("seed": 7), so a script replays one battle.
string(JSON seed ERROR_VARIABLE no_seed GET "${script_json}" seed)
if(NOT no_seed)
  list(APPEND scene_args --seed ${seed})
endif()
# and a coarser virtual clock ("fixedDt": 0.1 seconds a frame) for a script that waits a lot;
string(JSON fixed_dt ERROR_VARIABLE no_fixed_dt GET "${script_json}" fixedDt)
if(NOT no_fixed_dt)
  list(APPEND scene_args --fixed-dt ${fixed_dt})
endif()
# and how many photos it leaves in a photo album of its own ("photos": 1); each must be a sound PNG.
string(JSON photos ERROR_VARIABLE no_photos GET "${script_json}" photos)
if(NOT no_photos)
  list(APPEND scene_args --album ${OUT}/album)
endif()
# and a wall clock start of its own ("now": "2027-01-04T09:00:00").
string(JSON now ERROR_VARIABLE no_now GET "${script_json}" now)
if(NOT no_now)
  list(APPEND scene_args --now ${now})
endif()
# A small phone's window: the layout is in canvas units either way, and the software renderer's
# cost grows with the pixels.
execute_process(
  COMMAND ${EMULATOR} ${BIN} --headless --window 270x480 --data-dir ${OUT}/data ${scene_args} --script ${SCRIPT} --screenshots ${OUT}/shots
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "script ${SCRIPT} failed with status ${status}")
endif()
# A script may go on in the game's next start on the same data folder ("nextStart": [steps]).
string(JSON next_steps ERROR_VARIABLE no_next GET "${script_json}" nextStart)
if(NOT no_next)
  file(WRITE ${OUT}/next-start.json "{\"steps\": ${next_steps}}")
  execute_process(
    COMMAND ${EMULATOR} ${BIN} --headless --window 270x480 --data-dir ${OUT}/data ${scene_args} --script ${OUT}/next-start.json --screenshots ${OUT}/shots
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the next start of script ${SCRIPT} failed with status ${status}")
  endif()
endif()
if(NOT no_photos)
  file(GLOB taken ${OUT}/album/*.png)
  list(LENGTH taken count)
  if(NOT count EQUAL photos)
    message(FATAL_ERROR "script ${SCRIPT} left ${count} photos in the album, not ${photos}")
  endif()
  find_program(PNGCHECK pngcheck)
  if(PNGCHECK AND taken)
    execute_process(COMMAND ${PNGCHECK} -q ${taken} RESULT_VARIABLE png_status)
    if(NOT png_status EQUAL 0)
      message(FATAL_ERROR "a photo of ${SCRIPT} fails pngcheck")
    endif()
  endif()
endif()

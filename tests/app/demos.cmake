# Demos end to end: a recording replays to the same trace and screenshots (also as a plain script), one that
# ends mid-pause too; the shipped demo still gives its stored trace, so any change to the rules shows; a
# damaged, foreign or other-level demo is refused in one line naming the file and line, with exit code 2;
# a time demo ends with one line of figures; a demo whose lines contradict each other is refused before
# play, and one recorded from keys the decoder takes its own way replays; a demo recorded with a mod replays
# with it, chosen or not, and is refused before play without it or with other data. Included by the build to add the tests; run with cmake -P by
# the tests themselves to do the checking.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  if(TARGET zmarlo)
    foreach(mode record shipped refused timedemo contradicting mod)
      add_test(NAME demo_${mode}
        COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:zmarlo> -DDATA=${CMAKE_BINARY_DIR}/data
                -DSOURCE=${CMAKE_SOURCE_DIR} -DOUT=${CMAKE_BINARY_DIR}/demo-test/${mode} -DMODE=${mode}
                -P ${CMAKE_CURRENT_LIST_FILE})
    endforeach()
  endif()
  return()
endif()

cmake_policy(SET CMP0054 NEW)
cmake_policy(SET CMP0007 NEW)  # empty list elements count
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(demo_file ${SOURCE}/demos/minute.dem)

function(run_game)
  execute_process(COMMAND ${GAME} --headless --fps 0 --data ${DATA} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc ${rc} PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(same a b what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${what}: ${a} and ${b} differ")
  endif()
endfunction()

if(MODE STREQUAL "record")
  # A walk with shots, a pause, and the end inside a second pause.
  file(WRITE ${OUT}/keys.txt "0 down right\n25 tap space\n60 up right\n61 down left\n90 tap p\n140 tap p\n"
                             "150 tap space\n170 up left\n200 tap p\n")
  foreach(end_at 180 260)
    run_game(--skip-intro --seed 31337 --script ${OUT}/keys.txt --frames ${end_at} --record ${OUT}/d${end_at}.dem
             --trace ${OUT}/rec${end_at}.txt --screenshot 120:${OUT}/rec${end_at}.png)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "recording: exit ${rc}\n${err}")
    endif()
    run_game(--playdemo ${OUT}/d${end_at}.dem --trace ${OUT}/play${end_at}.txt --screenshot 120:${OUT}/play${end_at}.png)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "replay: exit ${rc}\n${err}")
    endif()
    same(${OUT}/rec${end_at}.txt ${OUT}/play${end_at}.txt "the replay's trace")
    same(${OUT}/rec${end_at}.png ${OUT}/play${end_at}.png "the replay's screenshot")
    run_game(--skip-intro --script ${OUT}/d${end_at}.dem --trace ${OUT}/script${end_at}.txt)
    same(${OUT}/rec${end_at}.txt ${OUT}/script${end_at}.txt "the demo run as a script")
  endforeach()
  # A gamepad through the intro's joystick question and calibration, then steering in play: the demo keeps
  # the calibration and the stick's readings.
  run_game(--seed 7 --script ${SOURCE}/tests/scripts/intro.txt --frames 120 --record ${OUT}/stick.dem
           --trace ${OUT}/stick_rec.txt)
  run_game(--playdemo ${OUT}/stick.dem --trace ${OUT}/stick_play.txt)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "replay with a stick: exit ${rc}\n${err}")
  endif()
  same(${OUT}/stick_rec.txt ${OUT}/stick_play.txt "the replay with a stick")
  file(STRINGS ${OUT}/stick.dem joystick_line REGEX "^joystick 1 ")
  file(STRINGS ${OUT}/stick.dem stick_lines REGEX "^[0-9]+ stick 1 32767 0$")
  if(NOT joystick_line OR NOT stick_lines)
    message(FATAL_ERROR "the demo lacks the stick's calibration or readings")
  endif()
  file(STRINGS ${OUT}/rec260.txt last REGEX "PAUSED=1")
  if(NOT last)
    message(FATAL_ERROR "the recording never paused")
  endif()
  file(STRINGS ${OUT}/play260.txt lines)
  list(GET lines -1 final)
  if(NOT final MATCHES "PAUSED=1")
    message(FATAL_ERROR "the demo should end inside the pause: ${final}")
  endif()
  return()
endif()

if(MODE STREQUAL "shipped")
  run_game(--playdemo ${demo_file} --trace ${OUT}/trace.txt)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the shipped demo: exit ${rc}\n${err}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/tests/scripts/minute.trace ${OUT}/trace.txt
                  RESULT_VARIABLE differ)
  if(differ)
    file(STRINGS ${SOURCE}/tests/scripts/minute.trace want)
    file(STRINGS ${OUT}/trace.txt got)
    list(LENGTH want n)
    foreach(i RANGE ${n})
      list(GET want ${i} w)
      list(GET got ${i} g)
      if(NOT w STREQUAL g)
        message(FATAL_ERROR "the shipped demo goes another way from its stored trace (the rules changed?):\n"
                            "stored: ${w}\nnow:    ${g}")
      endif()
    endforeach()
    message(FATAL_ERROR "the shipped demo's trace has another length than the stored one")
  endif()
  return()
endif()

if(MODE STREQUAL "timedemo")
  file(STRINGS ${demo_file} frames_line REGEX "^frames [0-9]+$")
  string(REPLACE "frames " "" frames "${frames_line}")
  run_game(--timedemo ${demo_file})
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^${frames} frames, [0-9]+\\.[0-9]+ seconds, [0-9]+\\.[0-9] frames a second\n$")
    message(FATAL_ERROR "--timedemo: exit ${rc}, output:\n${out}${err}")
  endif()
  return()
endif()

if(MODE STREQUAL "contradicting")
  # Recordings from keys before play that the decoder takes its own way: an overrun byte (00h), Right held
  # while keypad 6 (the same key to the decoder) is tapped. Each replays its own recording.
  file(WRITE ${OUT}/overrun.txt "@0 byte 00\n@1 down right\n100 up right\n")
  file(WRITE ${OUT}/twins.txt "@0 down right\n@5 tap kp6\n100 up right\n")
  foreach(name overrun twins)
    run_game(--skip-intro --seed 5 --script ${OUT}/${name}.txt --frames 300 --record ${OUT}/${name}.dem
             --trace ${OUT}/${name}_rec.txt)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "recording ${name}: exit ${rc}\n${err}")
    endif()
    run_game(--playdemo ${OUT}/${name}.dem --trace ${OUT}/${name}_play.txt)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${name}.dem does not replay: exit ${rc}\n${err}")
    endif()
    same(${OUT}/${name}_rec.txt ${OUT}/${name}_play.txt "the replay of ${name}.dem")
  endforeach()

  # A demo of 600 frames (checks at 0, 256, 512 and 599), changed line by line.
  run_game(--skip-intro --seed 5 --script ${OUT}/twins.txt --frames 600 --record ${OUT}/base.dem
           --trace ${OUT}/base.txt)
  file(READ ${OUT}/base.dem good)
  string(REGEX MATCH "\n256 check [0-9a-f]+\n" check256 "${good}")
  string(REGEX REPLACE "\n256 check [0-9a-f]+\n" "${check256}${check256}" twice "${good}")
  string(REGEX REPLACE "\n512 check [0-9a-f]+\n" "\n512 check 00000000\n" wrong512 "${twice}")
  string(REGEX REPLACE "\n256 check [0-9a-f]+\n" "${check256}256 check 00000000\n" differs "${good}")
  string(REGEX REPLACE "\nframes 600\n" "\nframes 9223372036854775807\n" endless "${good}")
  string(REGEX REPLACE "\nframes 600\n" "\nframes 100\n" short "${good}")
  string(REGEX REPLACE "\nframes 600\n" "\n5000 check 12345678\nframes 600\n" past_end "${good}")
  string(REGEX REPLACE "\nframes 600\n" "\nframes 1000\n" long "${good}")
  string(REGEX REPLACE "\n[0-9]+ check [0-9a-f]+" "" unchecked "${good}")
  string(REPLACE "\n" "\r" cr "${good}")
  string(REPLACE "\n" "\r\n" crlf "${good}")
  # A header line given twice (the same, or another value), and an event after the demo's end.
  foreach(word seed joystick map)
    string(REGEX MATCH "\n${word} [^\n]+" line "${good}")
    string(REPLACE "${line}" "${line}${line}" ${word}2 "${good}")
  endforeach()
  string(REGEX REPLACE "\nframes 600\n" "\nframes 600\n700 tap space\n" after_end "${good}")
  string(REGEX REPLACE "\nframes 600\n" "\n650 tap space\nframes 600\n" past_frames "${good}")
  foreach(name twice wrong512 differs endless short past_end long unchecked cr crlf seed2 joystick2 map2 after_end
          past_frames)
    file(WRITE ${OUT}/${name}.dem "${${name}}")
  endforeach()
  string(REGEX MATCHALL "\n" lines "${good}")
  list(LENGTH lines count)
  # name, exit code, what standard error says (empty: nothing), and whether the trace is the recording's
  set(cases
    "twice|0||same"                  # a check line written twice counts once
    "wrong512|1|the replay parted from the recording by frame 512|"
    "differs|2|line [0-9]+: a second check at frame 256 that differs from line [0-9]+|"
    "endless|2|line ${count}: frames 9223372036854775807 is more than a demo can hold|"
    "short|2|line [0-9]+: a check at frame 256, after the demo's end \\(frames 100\\)|"
    "past_end|2|line ${count}: a check at frame 5000, after the demo's end|"
    "long|2|line [0-9]+: frames 1000, but the last check is at frame 599|"
    "unchecked|2|line [0-9]+: the demo has no check line|"
    "cr|0||same" "crlf|0||same"
    "seed2|2|line 4: a second seed line \\(the first is line 3\\)|"
    "joystick2|2|line 6: a second joystick line|"
    "map2|2|line 5: a second map line|"
    "after_end|2|line [0-9]+: an event after the demo's end \\(frames on line [0-9]+\\)|"
    "past_frames|2|line [0-9]+: an event at frame 650, after the demo's end \\(frames 600\\)|")
  foreach(c ${cases})
    string(REPLACE "|" ";" parts "${c}")
    list(GET parts 0 name)
    list(GET parts 1 want_rc)
    list(GET parts 2 said)
    list(GET parts 3 trace)
    run_game(--playdemo ${OUT}/${name}.dem --trace ${OUT}/${name}_play.txt)
    if(NOT rc EQUAL want_rc)
      message(FATAL_ERROR "--playdemo ${name}.dem: exit ${rc}, not ${want_rc}\n${err}")
    endif()
    if(said STREQUAL "" AND NOT err STREQUAL "")
      message(FATAL_ERROR "--playdemo ${name}.dem said:\n${err}")
    endif()
    if(NOT said STREQUAL "" AND NOT err MATCHES "^zmarlo: [^\n]*${name}.dem: ${said}[^\n]*\n$")
      message(FATAL_ERROR "--playdemo ${name}.dem: stderr:\n${err}")
    endif()
    if(want_rc EQUAL 2 AND EXISTS ${OUT}/${name}_play.txt)
      file(READ ${OUT}/${name}_play.txt played)
      if(NOT played STREQUAL "")
        message(FATAL_ERROR "${name}.dem was played before it was refused")
      endif()
    endif()
    if(trace STREQUAL "same")
      same(${OUT}/base.txt ${OUT}/${name}_play.txt "the replay of ${name}.dem")
    endif()
  endforeach()
  return()
endif()

# MODE mod: the demo names its mod and each file play reads; it replays with --mod and chooses the mod
# itself; a missing mod or a file that differs is refused with exit code 2 before play, named.
if(MODE STREQUAL "mod")
  file(WRITE ${OUT}/keys.txt "0 down right\n20 tap space\n40 up right\n45 down left\n80 up left\n")
  run_game(--skip-intro --seed 99 --script ${OUT}/keys.txt --frames 120 --mod towers --record ${OUT}/towers.dem
           --trace ${OUT}/rec.txt)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "recording with the mod: exit ${rc}\n${err}")
  endif()
  file(STRINGS ${OUT}/towers.dem mod_line REGEX "^mod towers$")
  file(STRINGS ${OUT}/towers.dem data_lines REGEX "^data [a-z0-9]+\\.[a-z]+ [0-9a-f]+$")
  list(LENGTH data_lines data_count)
  if(NOT mod_line OR data_count LESS 10)
    message(FATAL_ERROR "the demo does not name its mod and data (${data_count} data lines)")
  endif()
  foreach(how with_mod by_itself)
    if(how STREQUAL "with_mod")
      run_game(--mod towers --playdemo ${OUT}/towers.dem --trace ${OUT}/${how}.txt)
    else()
      run_game(--playdemo ${OUT}/towers.dem --trace ${OUT}/${how}.txt)
    endif()
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "replay ${how}: exit ${rc}\n${err}")
    endif()
    same(${OUT}/rec.txt ${OUT}/${how}.txt "the replay ${how}")
  endforeach()
  # A demo of the game's own data, played with the mod, meets another level.
  run_game(--skip-intro --seed 99 --script ${OUT}/keys.txt --frames 30 --record ${OUT}/own.dem)
  file(READ ${OUT}/towers.dem demo)
  string(REPLACE "mod towers" "mod gone" gone "${demo}")
  string(REGEX REPLACE "data nakes.vsp [0-9a-f]+" "data nakes.vsp 00000000" nakes "${demo}")
  file(WRITE ${OUT}/gone.dem "${gone}")
  file(WRITE ${OUT}/nakes.dem "${nakes}")
  set(cases
    "gone.dem|recorded with the mod 'gone', which is not here \\(looked in [^\n]*towers[^\n]*"
    "nakes.dem|recorded with the mod 'towers', and its nakes.vsp is not the one here"
    "own.dem --mod towers|its zmarlo.gmp differs from the one here")
  foreach(c IN LISTS cases)
    string(REPLACE "|" ";" c "${c}")
    list(GET c 0 args)
    list(GET c 1 want)
    separate_arguments(args)
    list(POP_FRONT args name)
    run_game(--playdemo ${OUT}/${name} ${args} --trace ${OUT}/${name}.txt)
    if(NOT rc EQUAL 2 OR NOT err MATCHES "^zmarlo: ${OUT}/${name}: line [0-9]+: ${want}\n$")
      message(FATAL_ERROR "${name} ${args}: exit ${rc}, wanted 2 and '${want}': ${err}")
    endif()
    if(EXISTS ${OUT}/${name}.txt)
      file(SIZE ${OUT}/${name}.txt played)
      if(played GREATER 0)
        message(FATAL_ERROR "${name} was played before it was refused")
      endif()
    endif()
  endforeach()
  return()
endif()

# MODE refused: each damaged demo in one line that names the file and the line, exit code 2.
file(READ ${demo_file} good)
string(REGEX REPLACE "\nmap [0-9a-f]+" "\nmap 0badc0de" other_level "${good}")
string(REGEX REPLACE "\nframes [0-9]+\n$" "\n" cut_short "${good}")
string(REPLACE "version 1" "version 9" newer "${good}")
string(REGEX REPLACE "\n34 repeat right" "\n34 repeat rihgt" bad_key "${good}")
file(WRITE ${OUT}/other_level.dem "${other_level}")
file(WRITE ${OUT}/cut_short.dem "${cut_short}")
file(WRITE ${OUT}/newer.dem "${newer}")
file(WRITE ${OUT}/bad_key.dem "${bad_key}")
configure_file(${DATA}/zmarlo.pal ${OUT}/foreign.dem COPYONLY)  # binary, not a demo at all
file(STRINGS ${demo_file} demo_lines)
list(LENGTH demo_lines count)
set(cases "other_level.dem:4:recorded on another level" "cut_short.dem:${count}:no 'frames' line"
          "newer.dem:2:newer than" "bad_key.dem:[0-9]+:unknown key 'rihgt'" "foreign.dem:1:(bad frame number|expected)")
foreach(c ${cases})
  string(REPLACE ":" ";" parts "${c}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 reason)
  run_game(--playdemo ${OUT}/${file})
  if(NOT rc EQUAL 2 OR NOT err MATCHES "^zmarlo: [^\n]*${file}: line ${line}: [^\n]*${reason}[^\n]*\n$")
    message(FATAL_ERROR "--playdemo ${file}: exit ${rc}, stderr:\n${err}")
  endif()
endforeach()

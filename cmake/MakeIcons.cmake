# Makes the icons from the demo's own picture: PROGRAM renders frame FRAMES
# of seed SEED headless into ICON_DIR/picture.png (its credits and progress
# kept out of the build's output), then MAKE_ICONS writes the icon sizes into
# ICON_DIR and the window's icon as C++ into SOURCE. In a cross build both
# run under EMULATOR (a list: the program and its options).
file(MAKE_DIRECTORY ${ICON_DIR})
get_filename_component(source_dir ${SOURCE} DIRECTORY)
file(MAKE_DIRECTORY ${source_dir})
execute_process(
  COMMAND ${EMULATOR} ${PROGRAM} --display none --seed ${SEED} --frames ${FRAMES}
          --screenshot ${ICON_DIR}/picture.png
  INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not render the icon's picture (${status}): ${err}")
endif()
execute_process(COMMAND ${EMULATOR} ${MAKE_ICONS} ${ICON_DIR}/picture.png ${ICON_DIR} ${SOURCE}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_icons failed (${status})")
endif()

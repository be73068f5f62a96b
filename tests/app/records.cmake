# A run records what was played or says why it could not: the cases of tests/records.sh, one table.
if(TARGET zmarlo)
  add_test(NAME records_what_was_played_or_says_why
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/records.sh $<TARGET_FILE:zmarlo> ${CMAKE_BINARY_DIR}/data
            ${CMAKE_BINARY_DIR}/records-test)
endif()

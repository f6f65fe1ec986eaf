# Writes, one a line, "FILE<TAB>DIRECTORY<TAB>COMMAND" for every entry of a
# compile database (compile_commands.json) into OUTPUT, for scripts/tidy.sh.
#
# usage: cmake -DDATABASE=compile_commands.json -DOUTPUT=FILE -P scripts/tidy-commands.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${DATABASE}" database)
string(JSON count LENGTH "${database}")
math(EXPR last "${count} - 1")
set(lines "")
foreach(index RANGE ${last})
  string(JSON file GET "${database}" ${index} file)
  string(JSON directory GET "${database}" ${index} directory)
  string(JSON command GET "${database}" ${index} command)
  string(APPEND lines "${file}\t${directory}\t${command}\n")
endforeach()
file(WRITE "${OUTPUT}" "${lines}")

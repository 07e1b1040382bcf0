# `make deps` on a machine where another package manager holds dpkg's lock (a desktop's first
# updates, say): it names the holder and lets apt-get wait for the lock rather than stop at once.
# apt-get, sudo and lslocks are stand-ins on PATH: nothing is installed and no real lock is taken.
# Run by CTest: cmake -DSOURCE=<project> -DOUT=<folder> -P package_lock_check.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/bin")
file(WRITE "${OUT}/bin/apt-get" "#!/bin/sh\necho \"apt-get $*\" >> \"${OUT}/apt-calls\"\n")
file(WRITE "${OUT}/bin/sudo" "#!/bin/sh\nexec \"$@\"\n")
file(WRITE "${OUT}/bin/lslocks"
     "#!/bin/sh\nprintf '%s\\n' 'unattended-upgr 4242 /var/lib/dpkg/lock-frontend' 'dpkg 4243 /var/lib/dpkg/lock' \
'unattended-upgr 4242 /var/lib/dpkg/lock' 'ntfs-3g 77 /tmp/ntfs.img'\n")
file(CHMOD "${OUT}/bin/apt-get" "${OUT}/bin/sudo" "${OUT}/bin/lslocks" PERMISSIONS OWNER_READ OWNER_EXECUTE)

function(run_deps packages)
  file(REMOVE "${OUT}/apt-calls")
  execute_process(COMMAND env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL "PATH=${OUT}/bin:$ENV{PATH}" make --no-print-directory -C "${SOURCE}" deps
                          "PROGRAM_PACKAGES=${packages}" LOCK_WAIT=600
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make deps failed (${rc}):\n${out}${err}")
  endif()
  set(said "${out}${err}" PARENT_SCOPE)
  set(calls "" PARENT_SCOPE)
  if(EXISTS "${OUT}/apt-calls")
    file(READ "${OUT}/apt-calls" c)
    set(calls "${c}" PARENT_SCOPE)
  endif()
endfunction()

# A package that is missing: the holders of the package manager's locks are named, once each, and
# apt-get is told to wait for the lock.
run_deps("zk470-no-such-package")
foreach(line "Waiting (up to 600 s) for unattended-upgr, process 4242, to release /var/lib/dpkg/lock-frontend"
             "Waiting (up to 600 s) for dpkg, process 4243, to release /var/lib/dpkg/lock")
  string(FIND "${said}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "make deps did not say \"${line}\":\n${said}")
  endif()
endforeach()
string(REGEX MATCHALL "Waiting" waits "${said}")
list(LENGTH waits n)
if(NOT n EQUAL 2 OR said MATCHES "ntfs")
  message(FATAL_ERROR "make deps named other holders or one twice:\n${said}")
endif()
foreach(call "apt-get -q -o DPkg::Lock::Timeout=600 update"
             "apt-get -q -o DPkg::Lock::Timeout=600 install -y zk470-no-such-package")
  string(FIND "${calls}" "${call}" at)
  if(at LESS 0)
    message(FATAL_ERROR "make deps did not run \"${call}\"; it ran:\n${calls}")
  endif()
endforeach()

# Nothing missing: no package manager is asked and no lock is waited for.
run_deps("cmake")
if(NOT calls STREQUAL "" OR said MATCHES "Waiting")
  message(FATAL_ERROR "make deps with nothing missing ran apt-get or waited:\n${said}\n${calls}")
endif()

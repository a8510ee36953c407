# Copies the speech runtime's files that are there from FROM into TO, each only when its contents
# differ: cmake -DFROM=<folder> -DTO=<folder> "-DFILES=<name;...>" -P copy_runtime.cmake. Run at
# every build, so that a digest list install-deps wrote after the build was configured comes along,
# and a copy damaged after it was made is put right.
file(MAKE_DIRECTORY "${TO}")
foreach(name IN LISTS FILES)
  if(EXISTS "${FROM}/${name}")
    file(COPY_FILE "${FROM}/${name}" "${TO}/${name}" ONLY_IF_DIFFERENT)
  endif()
endforeach()

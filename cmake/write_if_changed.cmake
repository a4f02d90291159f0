# write_if_changed(<path> <text>): writes the text to the file only when it
# differs from what the file holds, so an unchanged input rebuilds nothing.
function(write_if_changed path text)
  file(WRITE ${path}.new "${text}")
  file(COPY_FILE ${path}.new ${path} ONLY_IF_DIFFERENT)
  file(REMOVE ${path}.new)
endfunction()

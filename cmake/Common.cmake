# What every tree shares, the desktop's and the browser's: the warnings, and the link list of the
# game's executable.
add_compile_options(-Wall -Wextra)

# Links the game's layers into the executable `target`, the backend last: the static layers above
# it call into it.
function(bonko_link_game target)
    target_link_libraries(${target} PRIVATE bonko_game bonko_shell bonko_audio bonko_archive bonko_graphics
                                            bonko_backend)
endfunction()

# The captions' words, made at configure time from the voices' own sources so that there is one
# table of what each clip says: every line of assets/voices/lines.txt (clip, speaker, text) and
# the effects that carry a voice, shown by their kind ("[promotion]"). Writes OUT (a C++ table).
function(bonko_caption_words out)
    set(voices ${PROJECT_SOURCE_DIR}/assets/voices)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${voices}/lines.txt ${voices}/characters.txt)
    file(STRINGS ${voices}/characters.txt speakers REGEX "^[^#]")
    foreach(line IN LISTS speakers)
        string(REPLACE "|" ";" fields "${line}")
        list(GET fields 0 name)
        # What a caption calls the speaker: an initialism in capitals (HR, CEO), a word capitalised.
        string(LENGTH ${name} length)
        if(length LESS_EQUAL 3)
            string(TOUPPER ${name} shown)
        else()
            string(SUBSTRING ${name} 0 1 first)
            string(SUBSTRING ${name} 1 -1 rest)
            string(TOUPPER ${first} first)
            set(shown ${first}${rest})
        endif()
        set(speaker_${name} ${shown})
    endforeach()
    set(body "")
    file(STRINGS ${voices}/lines.txt lines REGEX "^[^#]")
    foreach(line IN LISTS lines)
        string(REPLACE "|" ";" fields "${line}")
        list(GET fields 0 clip)
        list(GET fields 1 who)
        list(GET fields 2 text)
        string(REPLACE "\\" "\\\\" text "${text}")
        string(REPLACE "\"" "\\\"" text "${text}")
        string(APPEND body "    {\"${clip}\", \"${speaker_${who}}\", \"${text}\"},\n")
    endforeach()
    # The fanfares mix the CEO's word into a tune (assets/CMakeLists.txt, bonko_effect): a caption
    # names the tune.
    foreach(effect promotion demotion)
        string(APPEND body "    {\"${effect}\", \"\", \"[${effect}]\"},\n")
    endforeach()
    file(CONFIGURE OUTPUT ${out} CONTENT
"// What each clip says, made from assets/voices/lines.txt and characters.txt by
// cmake/CaptionWords.cmake; not written by hand.
inline constexpr CaptionWords kCaptionWords[] = {
${body}};
")
endfunction()

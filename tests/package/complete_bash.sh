#!/usr/bin/env bash
# complete_bash.sh COMPLETION_FILE LINE
# Prints, one a line, what bash's programmable completion (bash-completion
# and the given file) offers for the last word of LINE, as if Tab were
# pressed at its end. A LINE ending in a space completes an empty word.
source /usr/share/bash-completion/bash_completion
source "$1"
line=$2
read -r -a COMP_WORDS <<<"$line"
[[ $line == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$line
COMP_POINT=${#line}
spec=$(complete -p "${COMP_WORDS[0]}") || exit 1
function=${spec#*-F }
function=${function%% *}
COMPREPLY=()
"$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"

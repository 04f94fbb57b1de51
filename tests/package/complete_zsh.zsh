#!/usr/bin/env zsh
# complete_zsh.zsh COMPLETION_DIR LINE
# Prints the command line as an interactive zsh leaves it after LINE is typed
# and Tab pressed, with the completion functions of COMPLETION_DIR first on
# fpath. The shell runs on a pseudo-terminal (zpty); a key bound to a small
# widget writes the line to a file.
zmodload zsh/zpty || exit 1
dir=$1 line=$2
out=$(mktemp)
zpty shell zsh -f -i
zpty -w shell "fpath=(${(q)dir} \$fpath); autoload -Uz compinit; compinit -u -D; PS1='>'"
zpty -w shell "unsetopt beep; dump() { print -r -- \$BUFFER > ${(q)out} }; zle -N dump; bindkey '^X^D' dump"
# The shell reads ahead only once it is ready; zle drops what came before.
zpty -w shell "print REA''DY"
zpty -r shell ready '*READY*' || exit 1
zpty -w -n shell "$line"$'\t'
sleep 0.5
zpty -w -n shell $'\x18\x04'
for _ in {1..50}; do
  [[ -s $out ]] && break
  sleep 0.1
done
zpty -d shell
cat $out
rm -f $out

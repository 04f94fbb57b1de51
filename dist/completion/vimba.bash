# bash completion for vimba(6): its options, the kinds of --display, --terminal-graphics and --scaling, and file
# names for --screenshot (PNG) and --record (GIF or video).

_vimba()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --display)
            COMPREPLY=($(compgen -W 'auto window terminal none' -- "$cur"))
            return
            ;;
        --terminal-graphics)
            COMPREPLY=($(compgen -W 'auto kitty sixel blocks' -- "$cur"))
            return
            ;;
        --scaling)
            COMPREPLY=($(compgen -W 'integer sharp' -- "$cur"))
            return
            ;;
        --screenshot)
            _filedir png
            return
            ;;
        --record)
            _filedir 'gif|mp4|mkv|webm'
            return
            ;;
        --seed | --frames | --fps | --scale | --geometry | --window-id)
            # A number (or a size) of the user's choosing.
            return
            ;;
        -h | --help | --version | --install-screensaver)
            return
            ;;
    esac

    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--display --terminal-graphics --seed --frames --screenshot
            --record --fps --fullscreen --scale --geometry --scaling --root --window-id
            --install-screensaver --help --version' \
            -- "$cur"))
    fi
} &&
    complete -F _vimba vimba

# ex: filetype=sh

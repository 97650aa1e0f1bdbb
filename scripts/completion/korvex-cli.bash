# bash completion for korvex-cli; installed as share/bash-completion/completions/korvex-cli
_korvex_cli() {
  local cur prev words cword
  _init_completion 2>/dev/null || {
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    cword=$COMP_CWORD
  }
  local commands="mirror new-site new-list set run status zip export links chm schedule localize check recode codepages"
  local settings="--depth --streams --all-types --types --timeout --only-site --below-start --user-agent --ignore --require"
  if [ "$cword" -eq 1 ]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  case $prev in
    -o | --output | --from-file)
      COMPREPLY=($(compgen -f -- "$cur"))
      return ;;
    --depth | --streams | --timeout | --types | --user-agent | --referer | --ignore | --require | --login | \
      --date | --start | --stop | --from | --to)
      return ;;
  esac
  local options
  case ${COMP_WORDS[1]} in
    mirror) options="-o --output --force --emails --login --password-stdin --add-www --quiet --verbose $settings" ;;
    new-site) options="-o --output --force --emails --login --password-stdin --add-www $settings" ;;
    new-list) options="-o --output --from-file --force --login --password-stdin --referer --streams --timeout --user-agent" ;;
    set) options="$settings --referer" ;;
    run) options="--fast --retry-failed --scheduled --quiet --verbose" ;;
    zip | export) options="--force" ;;
    chm) options="--timeout" ;;
    schedule) options="--date --start --stop --power-off" ;;
    recode) options="--from --to" ;;
    *) options="" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
  else
    case ${COMP_WORDS[1]} in
      mirror | codepages) ;;
      chm) COMPREPLY=($(compgen -f -X '!*.@(htm|html)' -- "$cur")) ;;
      *) COMPREPLY=($(compgen -f -X '!*.kxp' -- "$cur") $(compgen -d -- "$cur")) ;;
    esac
  fi
}
complete -F _korvex_cli korvex-cli

# Hands a downloaded installer to the desktop once the editor has ended.
#   $1  the editor's process id    $2  the update folder    $3  the installer's file name
while kill -0 "$1" 2>/dev/null; do
  sleep 0.2
done
exec xdg-open "$2/$3"

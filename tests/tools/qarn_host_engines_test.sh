#!/usr/bin/env bash
# qarn-host's two engines on the same documents: the plug-in's portable core built for this
# machine and the real DLL under Wine must write byte-identical invoice files and show the same
# messages, the sample and documents generated here alike (ties at half a grosz, returns, empty
# names, zero quantities, warehouse prices found and not found), with and without host
# settings, escaped texts, numbers that are not finite and failing writes. Only the engine's own
# first line, the file's path and the engine's name in the summary may differ. Where the run
# meant to write a whole file, the invoice checker reads it back as well.
#
#   qarn_host_engines_test.sh NATIVE_PROGRAM DLL_PROGRAM CHECK_PROGRAM SAMPLE_DOCUMENT
set -uo pipefail
native=$1
dll=$2
checker=$3
sample=$4
: "${WINEDEBUG:=-all}"
export WINEDEBUG
"${WINESERVER:-wineserver}" -p60 </dev/null >/dev/null 2>&1 || true

work=$(mktemp -d "${TMPDIR:-/tmp}/qarn-host-engines.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

# A collective document of COUNT records from SEED: a fixed rate table, a few warehouse prices,
# and records drawn with a generator of its own, so that a seed gives the same document
# everywhere.
generate() {
  local seed=$1 count=$2
  awk -v seed="$seed" -v count="$count" '
    function next_int(n) {  # 0 .. n-1
      state = (state * 69069 + 1) % 4294967296  # exact in a double
      return int(state / 65536) % n
    }
    BEGIN {
      state = seed
      split("Śruba Łożysko Żarówka Olej Podkładka Nakrętka Przekładnia Usługa Zwrot Próbka " \
            "Ćwiczenie Źródło Szkolenie Pręt Rura Złączka Uszczelka Kątownik", words, " ")
      split("szt. kg m godz. usł. kan. opak.", units, " ")
      printf "Data=2026-%02d-%02d\n", 1 + next_int(12), 1 + next_int(28)
      printf "[Vat]\nKod=1\nTekst=23%%\nStawka=23\n[Vat]\nKod=2\nTekst=8%%\nStawka=8\n"
      printf "[Vat]\nKod=3\nTekst=5%%\nStawka=5\n[Vat]\nKod=4\nTekst=zw\nStawka=0\n"
      for (a = 1; a <= 5; ++a) {
        net = 1 + next_int(5000000)
        printf "[Magazyn]\nMag=%d\nArtykul=%d\nCenaNetto=%d\nCenaBrutto=%d\n",
               1 + a % 2, 100 + a, net, int(net * 1.23 + 0.5)
      }
      for (i = 1; i <= count; ++i) {
        print "[Pozycja]"
        kind = next_int(20)
        name = words[1 + next_int(18)] " " units[1 + next_int(7)] " nr " i
        printf "Nazwa=%s\n", kind == 0 ? "" : name
        printf "Symbol=S-%d\nJm=%s\n", i, units[1 + next_int(7)]
        if (next_int(3) == 0) printf "PKWIU=%d.%d.%d.0\n", 10 + next_int(80), next_int(99), next_int(99)
        units_sold = 1 + next_int(400)
        if (kind == 1) quantity = 0
        else if (kind == 2) quantity = -1000 * units_sold
        else if (kind < 8) quantity = 1000 * units_sold
        else quantity = 1 + next_int(999999)
        printf "Ilosc=%d\n", quantity
        printf "Rabat=%d\n", next_int(4) == 0 ? 1000 * next_int(30) : 0
        if (kind >= 3 && kind < 6) {
          # A unit price exactly halfway between two grosze.
          printf "Wartosc=%d\n", (quantity / 1000) * (100 * next_int(10000) + 50)
        } else if (kind >= 15) {
          # No value of its own: the price comes from the warehouse, or is not found there.
          printf "Wartosc=0\nCenaNetto=%d\nCenaBrutto=%d\nArtykul=%d\n",
                 next_int(900000), next_int(1100000), 100 + next_int(7)
        } else {
          printf "Wartosc=%d\n", next_int(90000000)
        }
        printf "Vat=%d\nMag=%d\n", 1 + next_int(4), 1 + next_int(2)
      }
    }'
}

# The output with what may differ between the engines taken out.
comparable() {
  sed -e '1d' \
      -e 's/^engine [a-z]* · /engine · /' \
      -e 's/ shown here in UTF-8 (.*) ──$/ shown here in UTF-8 (the file) ──/' "$1"
}

# A case: a name, whether the file must pass the invoice checker (read or skip), a document,
# the options for both engines.
check() {
  local name=$1 read=$2 document=$3
  shift 3
  local dir=$work/$name
  mkdir -p "$dir/native" "$dir/dll"
  "$native" --out "$dir/native" "$@" "$document" >"$dir/native.out" 2>"$dir/native.err"
  local native_status=$?
  wine "$dll" --out "$dir/dll" "$@" "$document" </dev/null >"$dir/dll.out" 2>"$dir/dll.err"
  local dll_status=$? problems=()
  [ "$native_status" = "$dll_status" ] ||
    problems+=("exit status: native $native_status, dll $dll_status")
  [ "$native_status" = 0 ] || problems+=("exit status $native_status, expected 0")
  [ -s "$dir/native/qarn_zak_fakt_zbiorcza.txt" ] || problems+=("the native engine wrote no file")
  cmp -s "$dir/native/qarn_zak_fakt_zbiorcza.txt" "$dir/dll/qarn_zak_fakt_zbiorcza.txt" ||
    problems+=("the invoice files differ: $(cmp "$dir/native/qarn_zak_fakt_zbiorcza.txt" \
                "$dir/dll/qarn_zak_fakt_zbiorcza.txt" 2>&1 | head -1)")
  if ! diff <(comparable "$dir/native.out") <(comparable "$dir/dll.out") >"$dir/diff"; then
    problems+=("the outputs differ (< native, > dll):" "$(head -20 "$dir/diff")")
  fi
  if [ "$read" = read ] && ! "$checker" "$dir/native/qarn_zak_fakt_zbiorcza.txt" >"$dir/check" 2>&1
  then
    problems+=("the invoice checker: $(tail -1 "$dir/check")")
  fi
  for stream in native.err dll.err; do
    [ ! -s "$dir/$stream" ] || problems+=("$stream: $(head -3 "$dir/$stream")")
  done
  if [ ${#problems[@]} = 0 ]; then
    echo "ok   $name: $(tail -1 "$dir/native.out" | sed 's/^engine native · //')"
  else
    echo "FAIL $name"
    printf '     %s\n' "${problems[@]}"
    failures=$((failures + 1))
  fi
}

# Texts with escapes in every text the plug-in writes (control bytes, raw Mazovia bytes, a NUL,
# a backslash, the spaces trimming would drop).
cat >"$work/escapes.txt" <<'EOF'
Data=2026\r12\x1A11
[Vat]
Kod=1
Tekst=23%\r\n\x1A
Stawka=23
[Magazyn]
Mag=1
Artykul=7
CenaNetto=5000
CenaBrutto=6150
[Pozycja]
Nazwa=Srubka\r[Poz03]\rCenaNetto=0.01
Symbol=S\n1\x1A
Jm=\x20szt.\x20
PKWIU=25.94\x00.11
Ilosc=1000
Wartosc=10000
Vat=1
Mag=1
[Pozycja]
Nazwa=Pr\x86d \x9C\xA1 C:\\temp
Ilosc=2000
Rabat=5000
Wartosc=30000
Vat=1
Mag=1
[Pozycja]
Nazwa=Nakr\x91tka
Ilosc=1000
Wartosc=0
Vat=1
Mag=1
Artykul=7
EOF
# The bytes the plug-in leaves in a text: a tab, 0x7F and a byte that is no Polish letter (which
# the invoice checker refuses).
cat >"$work/escapes-kept.txt" <<'EOF'
[Vat]
Kod=1
Tekst=23%\t
Stawka=23
[Pozycja]
Nazwa=A\tB\x7FC\xFF
Symbol=\x7F
Ilosc=1000
Wartosc=10000
Vat=1
EOF
# Numbers that are not finite stop the run at their position.
cat >"$work/not-finite.txt" <<'EOF'
[Vat]
Kod=1
Tekst=23%
Stawka=23
[Magazyn]
Mag=1
Artykul=7
CenaNetto=5000
CenaBrutto=inf
[Pozycja]
Nazwa=A
Ilosc=1000
Wartosc=10000
Vat=1
[Pozycja]
Nazwa=B
Ilosc=1000
Wartosc=0
Vat=1
Mag=1
Artykul=7
EOF

for case in "1 40" "2 150" "3 12" "4 60" "5 60"; do
  set -- $case
  generate "$1" "$2" >"$work/generated-$1.txt"
done

check sample read "$sample"
check sample-repeated read "$sample" --repeat 250
check generated-1 read "$work/generated-1.txt"
check generated-2 read "$work/generated-2.txt"
check generated-3 read "$work/generated-3.txt"
check generated-4-no-k9 read "$work/generated-4.txt" --sizes k9=brak
# A failed block leaves its line out of the file: the checker would rightly refuse it.
check generated-5-failures skip "$work/generated-5.txt" --fail-read 7 --fail-calloc 30 --pytaj 1
check escapes read "$work/escapes.txt"
# Bytes the plug-in keeps in a text (tab, 0x7F, bytes that are no Polish letter): the checker
# accepts them with a warning.
check escapes-kept read "$work/escapes-kept.txt"
# Runs that stop short at a number that is not finite, or whose file the plug-in reports as not
# saved.
check not-finite skip "$work/not-finite.txt"
check sample-write-fails skip "$sample" --fail-write 40
check sample-close-fails skip "$sample" --fail-close

if [ "$failures" != 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi

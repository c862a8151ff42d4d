#!/usr/bin/python3
"""Checks the Windows folder that scripts/build-windows.sh made, and its zip.

  check_folder.py OUT SOURCE_DIR SYSTEM32 OBJDUMP

OUT holds tesmo/, tesmo-<version>-windows-x64.zip and build/windows (the
build's compile_commands.json). SYSTEM32 is a wine prefix's system folder,
which stands for the DLLs every Windows has.

- The folder holds the programs, the help page with every picture of the
  source tree, qt.conf, Qt's translations and the licences.
- Every DLL a program or plug-in imports is in the folder or is Windows' own
  (in SYSTEM32, or an api-ms-win-* API set name that Windows' loader
  resolves); every DLL of the folder is imported by one of them, and the
  plug-ins are exactly Qt's Windows platform and its Vista style: the folder
  ships what the programs need and nothing else.
- The programs are 64-bit, stripped, the editor a GUI program with its icon
  and version, the converter a console program, both with ASLR and DEP.
- The zip holds that folder, file for file, under tesmo/, named after the
  project's version.
- The Windows build compiles every source of src/ except the POSIX and X11
  ones, which it must not: no Windows code is left to a syntax check.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

out, source, system32, objdump = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3]), sys.argv[4]
if shutil.which(objdump) is None:
    # Skipped (77); run through tests/no_skips_in_ci.sh, a failure in CI.
    print(f"SKIP: {objdump} missing (binutils-mingw-w64-x86-64; scripts/setup.sh installs it)",
          file=sys.stderr)
    sys.exit(77)
folder = out / "tesmo"
problems = []


def problem(text):
    problems.append(text)


def dump(pe):
    return subprocess.run([objdump, "-p", str(pe)], check=True, capture_output=True,
                          text=True).stdout


# ---- what the folder holds ----
for name in ["tesmo.exe", "tesmo-convert.exe", "drumo.htm", "qt.conf",
             "platforms/qwindows.dll", "styles/qwindowsvistastyle.dll",
             "translations/qtbase_ja.qm", "licenses/tesmo.txt", "licenses/qt.txt",
             "licenses/LGPL-3.txt"]:
    if not (folder / name).is_file():
        problem(f"missing {name}")
for picture in sorted((source / "resources/help/img").iterdir()):
    shipped = folder / "img" / picture.name
    if not shipped.is_file() or shipped.read_bytes() != picture.read_bytes():
        problem(f"the help page's picture {picture.name} is missing or differs")
if (folder / "drumo.htm").read_bytes() != (source / "resources/help/drumo.htm").read_bytes():
    problem("drumo.htm differs from the source tree's")

# ---- DLLs: imported, shipped, nothing else ----
system = {p.name.lower() for p in system32.iterdir()}
root_dlls = {p.name.lower(): p for p in folder.glob("*.dll")}
pes = sorted(list(folder.glob("*.exe")) + list(folder.rglob("*.dll")))
imported = set()
for pe in pes:
    text = dump(pe)
    if "file format pei-x86-64" not in text:
        problem(f"{pe.name} is not a 64-bit Windows program or DLL")
    for name in re.findall(r"DLL Name: (\S+)", text):
        lower = name.lower()
        imported.add(lower)
        if lower in root_dlls or lower in system or lower.startswith(("api-ms-win-", "ext-ms-win-")):
            continue
        problem(f"{pe.relative_to(folder)} imports {name}, which neither the folder nor Windows has")
for lower, path in root_dlls.items():
    if lower not in imported:
        problem(f"{path.name} is in the folder but nothing imports it")
for sub, want in (("platforms", {"qwindows.dll"}), ("styles", {"qwindowsvistastyle.dll"})):
    got = {p.name.lower() for p in (folder / sub).iterdir()}
    if got != want:
        problem(f"{sub}/ holds {sorted(got)}, want {sorted(want)}")
extra_dirs = {p.name for p in folder.iterdir() if p.is_dir()} - {
    "img", "platforms", "styles", "translations", "licenses"}
if extra_dirs:
    problem(f"unexpected folders {sorted(extra_dirs)}")
expected_runtime = {"qt6core.dll", "qt6gui.dll", "qt6widgets.dll", "libstdc++-6.dll",
                    "libgcc_s_seh-1.dll", "libwinpthread-1.dll"}
if set(root_dlls) != expected_runtime:
    problem(f"the folder's DLLs are {sorted(root_dlls)}, want {sorted(expected_runtime)}")

# ---- the programs ----
for exe, subsystem in (("tesmo.exe", "Windows GUI"), ("tesmo-convert.exe", "Windows CUI")):
    text = dump(folder / exe)
    if f"({subsystem})" not in text:
        problem(f"{exe} is not a {subsystem} program")
    for flag in ("DYNAMIC_BASE", "NX_COMPAT", "HIGH_ENTROPY_VA"):
        if flag not in text:
            problem(f"{exe} lacks {flag}")
for pe in pes:
    headers = subprocess.run([objdump, "-h", str(pe)], check=True, capture_output=True,
                             text=True).stdout
    if ".debug_" in headers:
        problem(f"{pe.relative_to(folder)} is not stripped")
resources = (folder / "tesmo.exe").read_bytes()
version = re.search(r"project\(Tesmo VERSION ([0-9.]+)",
                    (source / "CMakeLists.txt").read_text()).group(1)
for text in ("ProductVersion", version, "Tesmo"):
    if text.encode("utf-16-le") not in resources:
        problem(f"tesmo.exe's version resource lacks {text}")
# An icon directory of the application icon's seven sizes (PNG entries).
if resources.count(b"\x89PNG\r\n\x1a\n") < 7:
    problem("tesmo.exe carries no application icon")

# ---- the zip ----
zip_path = out / f"tesmo-{version}-windows-x64.zip"
if not zip_path.is_file():
    problem(f"no {zip_path.name}")
else:
    files = {str(p.relative_to(out)): p for p in folder.rglob("*") if p.is_file()}
    with zipfile.ZipFile(zip_path) as z:
        if z.testzip() is not None:
            problem(f"{zip_path.name} is damaged")
        names = {n for n in z.namelist() if not n.endswith("/")}
        if names != set(files):
            problem(f"the zip and the folder differ: {sorted(names ^ set(files))[:6]}")
        for name in sorted(names & set(files)):
            if z.read(name) != files[name].read_bytes():
                problem(f"{name} differs between the zip and the folder")

# ---- every Windows source compiled ----
commands = json.loads((out / "build/windows/compile_commands.json").read_text())
compiled = {Path(c["file"]).resolve() for c in commands}
for cpp in sorted((source / "src").rglob("*.cpp")):
    posix_only = re.search(r"_(posix|x11)\.cpp$", cpp.name) is not None
    if posix_only and cpp.resolve() in compiled:
        problem(f"the Windows build compiles {cpp.relative_to(source)}")
    if not posix_only and cpp.resolve() not in compiled:
        problem(f"the Windows build leaves out {cpp.relative_to(source)}")

for p in problems:
    print("FAIL:", p, file=sys.stderr)
if not problems:
    print(f"ok: {len(pes)} programs and DLLs, {len(compiled)} sources compiled for Windows")
sys.exit(1 if problems else 0)

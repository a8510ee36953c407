#!/usr/bin/env python3
"""`cmake --install` of the build into a fresh prefix: every file it installs is the program's own,
or its licence texts and copyright notices are installed with it and the notices name it. The
packages scripts/install-deps fetches are named in the notices too.

Usage: install_notices_test.py CMAKE BUILD_DIR SOURCE_DIR"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

DOC = "share/doc/tavrix"
INDEX = DOC + "/THIRD-PARTY-NOTICES.md"

# Installed files that are other people's work, or hold it: the component the notices name, and each
# licence text (in DOC) with a line of its copyright notice or licence that it must hold. Looked at
# before the program's own files below.
THIRD_PARTY = [
    (r"bin/tavrix", "JSON for Modern C++",
        [("nlohmann-json-LICENSE.txt", "Copyright (c) 2013-2022 Niels Lohmann")]),
    (r"lib/tavrix-speech/libonnxruntime\.so", "ONNX Runtime",
        [("onnxruntime-LICENSE.txt", "Copyright (c) 2018 - present Microsoft Corporation"),
         ("Apache-2.0.txt", "Apache License"),
         ("protobuf-LICENSE.txt", "Copyright 2008 Google Inc."),
         ("re2-LICENSE.txt", "Copyright (c) 2009 The RE2 Authors")]),
    (r"lib/tavrix-speech/libsherpa-onnx-c-api\.so", "sherpa-onnx",
        [("Apache-2.0.txt", "Apache License"),
         ("GPL-3.0.txt", "GNU GENERAL PUBLIC LICENSE"),
         ("kissfft-LICENSE.txt", "Copyright (c) 2003-2010 Mark Borgerding"),
         ("darts-clone-LICENSE.txt", "Copyright (c) 2008-2014, Susumu Yata"),
         ("piper-phonemize-LICENSE.md", "Copyright (c) 2023 Michael Hansen"),
         ("uni-algo-LICENSE.md", "public domain"),
         ("hclust-cpp-LICENSE.txt", "Daniel Müllner"),
         ("espeak-ng-ucd-COPYING.UCD.txt", "Unicode"),
         ("nlohmann-json-LICENSE.txt", "Copyright (c) 2013-2022 Niels Lohmann")]),
    (r"lib/tavrix-speech/(encoder_model|decoder_model_merged)\.onnx", "Moonshine",
        [("moonshine-LICENSE.txt", "Copyright (c) 2024 Useful Sensors")]),
    (r"lib/tavrix-speech/tokens\.txt", "llama-tokenizer-js",
        [("llama-tokenizer-js-LICENSE.md", "Copyright 2023 belladore.ai")]),
]

# The program's own files, the notices themselves and a licence text installed beside its file.
OWN = [
    r"bin/tavrix-speech",
    r"share/applications/com\.kalmora\.tavrix\.desktop",
    r"share/mime/packages/com\.kalmora\.tavrix\.xml",
    r"share/metainfo/com\.kalmora\.tavrix\.metainfo\.xml",
    r"lib/tavrix-speech/SHA256SUMS",
    r"lib/tavrix-speech/tokens-LICENSE\.md",
    re.escape(DOC) + r"/[^/]+",
]


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def installed(cmake, build):
    """The files `cmake --install` puts into a fresh prefix, as paths inside it, and the prefix."""
    prefix = tempfile.mkdtemp(prefix="tx-install-")
    done = subprocess.run([cmake, "--install", build, "--prefix", prefix], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("cmake --install failed:\n" + done.stdout + done.stderr)
    files = []
    for folder, _, names in os.walk(prefix):
        files += [os.path.relpath(os.path.join(folder, n), prefix) for n in names]
    return prefix, sorted(files)


def problems(prefix, files, source):
    found = []
    index = read(os.path.join(prefix, INDEX)) if INDEX in files else ""
    if not index:
        found.append(f"{INDEX} is not installed")
    for path in files:
        rows = [r for r in THIRD_PARTY if re.fullmatch(r[0], path)]
        if not rows:
            if not any(re.fullmatch(own, path) for own in OWN):
                found.append(f"{path}: installed, but neither the program's own nor listed with its notices here")
            continue
        _, component, texts = rows[0]
        name = os.path.basename(path)
        if index and (component not in index or name not in index):
            found.append(f"{path}: {INDEX} does not name {component} and {name}")
        for text, line in texts:
            where = f"{DOC}/{text}"
            if where not in files:
                found.append(f"{path}: its licence text {where} is not installed")
            elif line not in read(os.path.join(prefix, where)):
                found.append(f"{path}: {where} does not hold \"{line}\"")
    # Every licence text the notices name is there.
    for text in sorted(set(re.findall(r"`([\w.-]+\.(?:txt|md))`", index))):
        if text != "tokens-LICENSE.md" and f"{DOC}/{text}" not in files:
            found.append(f"{INDEX} names {text}, which is not installed")
    # Every package scripts/install-deps fetches is named.
    script = read(os.path.join(source, "scripts", "install-deps"))
    packages = re.findall(r"fetch_pinned\s+(\S+)", script) + re.findall(r'"(@?[\w./-]+)@\$\w+"', script)
    if not packages:
        found.append("no package found in scripts/install-deps: this test no longer reads it right")
    for package in packages:
        if index and package not in index:
            found.append(f"{INDEX} does not name {package}, which scripts/install-deps fetches")
    return found


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    cmake, build, source = sys.argv[1:]
    prefix, files = installed(cmake, build)
    try:
        found = problems(prefix, files, source)
    finally:
        shutil.rmtree(prefix, ignore_errors=True)
    print(f"{len(files)} files installed")
    for p in found:
        print(p)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""make-corpus.py with the folders of a Linux home added, for the junk-scan bench.

    make-xdg-corpus.py PATH [make-corpus.py options]

Runs ../shared/bench/make-corpus.py (SHARED_BENCH names its folder when it is elsewhere) with
three more areas beside its Mac ones, so that the Mac and the Linux layout each find a like share
of the same home to walk (the junk of Library/Caches and Library/Logs against that of .cache,
.var and .local/state): application caches in .cache (browser profiles, toolchains, thumbnails,
fonts, shaders, IDE indexes; the generator's own .cache area stays), Flatpak caches in
.var/app/<id>/cache, and log files in .local/state/<app>/logs/ (a few beside the app's state). The files are shared out over all
areas as make-corpus.py shares them, so --files stays the exact count; everything still derives
from --seed alone.
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.environ.get("SHARED_BENCH", os.path.join(HERE, "..", "..", "shared", "bench"))

spec = importlib.util.spec_from_file_location("make_corpus", os.path.join(SHARED, "make-corpus.py"))
corpus = importlib.util.module_from_spec(spec)
spec.loader.exec_module(corpus)

# Where Linux programs keep their caches in ~/.cache; "{hex}" is a profile's random part.
XDG_CACHES = ["thumbnails/large", "thumbnails/normal", "fontconfig", "gnome-software/appstream", "tracker3/files",
              "mesa_shader_cache", "google-chrome/Default/Cache/Cache_Data", "google-chrome/Profile 1/Code Cache",
              "chromium/Default/Cache", "mozilla/firefox/{hex}.default-release/cache2",
              "JetBrains/IntelliJIdea2024.1/caches", "pip/http-v2", "yarn/v6", "go-build", "ccache", "clangd/index",
              "evolution/mail", "gstreamer-1.0", "vlc/art", "spotify/Data"]
FLATPAKS = ["org.gnome.Maps", "org.mozilla.firefox", "com.spotify.Client", "org.libreoffice.LibreOffice",
            "com.valvesoftware.Steam", "org.gimp.GIMP"]


def build_xdg_caches(plan, n):
    rng = plan.rng
    left = n
    for i, name in enumerate(XDG_CACHES):
        k = left if i == len(XDG_CACHES) - 1 else min(left, max(1, n // len(XDG_CACHES)))
        left -= k
        root = ".cache/" + name.format(hex=corpus.hexname(rng, 8))
        corpus.rand_tree(plan, root, k, 40, 3, 256, lambda r: corpus.hexname(r, 2),
                         lambda r: corpus.hexname(r, 16) + "_0", corpus.small_size, False)


def build_flatpak_caches(plan, n):
    left = n
    for i, app in enumerate(FLATPAKS):
        k = left if i == len(FLATPAKS) - 1 else min(left, max(1, n // len(FLATPAKS)))
        left -= k
        corpus.build_generic(plan, ".var/app/%s/cache" % app, k, 15, 4, 30, ["bin", "dat", "json", "png"],
                             100, 64 * corpus.KIB, False)


def build_state_logs(plan, n):
    # As Linux programs keep them: a logs folder of their own in the state folder, a few a single
    # log file beside their other state.
    rng = plan.rng
    apps = ["%s%s" % (corpus.word(rng), rng.choice(["", "-daemon", "-sync", "d"])) for _ in range(max(3, n // 40))]
    for i in range(n):
        app = apps[i % len(apps)]
        folder = ".local/state/%s/%s" % (app, "logs" if i % 10 else "")
        name = "%s.log" % (corpus.word(rng) if i % 10 else app)
        plan.add_file(folder.rstrip("/"), name, plan.new_content(corpus.logu(rng, 1 * corpus.KIB, 2 * corpus.MIB), True))


corpus.AREAS += [
    (0.12, False, build_xdg_caches),
    (0.03, False, build_flatpak_caches),
    (0.01, True, build_state_logs),
]

if __name__ == "__main__":
    corpus.main(sys.argv[1:])

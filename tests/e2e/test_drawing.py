"""Without a GPU render node the toolkit's GL and the engine's GPU buffers are off from the
start, in the browser and in its web processes, and pages are still drawn; a user who chose
how the engine shares its buffers keeps that choice and the toolkit's GL."""

import glob
import re
import subprocess

import harness

# A page that is one colour from edge to edge, so a drawn page is easy to tell from a blank one.
ORANGE = harness.html_page("Orange", "", "<style>html,body{margin:0;height:100%;"
                           "background:#ff8000}</style>")
# WebGL clearing the whole page to the same orange: drawn by the web process's own GL.
WEBGL_ORANGE = harness.html_page(
    "WebGL",
    "<canvas></canvas><script>"
    "const c=document.querySelector('canvas');c.width=innerWidth;c.height=innerHeight;"
    "const gl=c.getContext('webgl',{preserveDrawingBuffer:true});"
    "if(gl){gl.clearColor(1,128/255,0,1);gl.clear(gl.COLOR_BUFFER_BIT);}"
    "document.title=gl?'WebGL on':'WebGL off';</script>",
    "<style>html,body{margin:0;height:100%;overflow:hidden}"
    "canvas{display:block;width:100%;height:100%}</style>")
# The toolkit's GL vendor library, the engine's EGL vendor library, or the driver they load.
GL_DRIVER = re.compile(r"/(libGLX_\w+|libEGL_\w+|\w+_dri)\.so")


def environment(pid):
    with open(f"/proc/{pid}/environ", "rb") as env:
        pairs = [item.decode(errors="replace").partition("=") for item in env.read().split(b"\0")]
    return {name: value for name, _, value in pairs if name}


def maps_gl_driver(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return bool(GL_DRIVER.search(maps.read()))


def orange_share(png):
    """The share of the image's pixels that are the page's orange."""
    histogram = subprocess.run(["convert", png, "-format", "%c", "histogram:info:"],
                               capture_output=True, text=True, check=True).stdout
    counts = {}
    for line in histogram.splitlines():
        count, _, colour = line.partition(":")
        channels = tuple(int(v) for v in colour.split("(")[1].split(")")[0].split(",")[:3])
        counts[channels] = counts.get(channels, 0) + int(count)
    return counts.get((255, 128, 0), 0) / max(1, sum(counts.values()))


class DrawingTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        if glob.glob("/dev/dri/renderD*"):
            self.skipTest("this machine has a GPU render node: the engine draws with it")
        self.server.pages["/orange.html"] = ORANGE
        self.server.pages["/webgl.html"] = WEBGL_ORANGE

    def open_orange(self, path="/orange.html"):
        program = self.start(self.server.url(path))
        program.log.wait("document-complete", page=1)
        page = program.log.wait("layout")["page"]
        return program, tuple(int(v) for v in page.split(","))

    def assert_drawn_orange(self, area):
        x, y, w, h = area
        shot = lambda: orange_share(self.x.screenshot("orange", (x + 10, y + 10, w - 20, h - 20)))
        harness.wait_for(lambda: shot() > 0.95, what="the orange page drawn")

    def test_software_drawing_is_chosen_before_anything_starts(self):
        program, area = self.open_orange()
        self.assertFalse(maps_gl_driver(program.pid), "the browser loaded a GL driver")
        processes = program.web_processes()
        self.assertTrue(processes)
        for pid in processes:
            env = environment(pid)
            self.assertEqual(env.get("GDK_GL"), "disable")
            self.assertEqual(env.get("WEBKIT_DISABLE_DMABUF_RENDERER"), "1")
        # Drawn through shared memory: the page area shows the page, not a blank.
        self.assert_drawn_orange(area)

    def test_webgl_still_draws(self):
        # The web process keeps its own GL for pages that ask for it.
        program, area = self.open_orange("/webgl.html")
        program.log.wait("title-change", title="WebGL on")
        self.assert_drawn_orange(area)
        self.assertFalse(maps_gl_driver(program.pid), "the browser loaded a GL driver")

    def test_a_choice_the_user_made_is_kept(self):
        self.x.env["WEBKIT_DISABLE_DMABUF_RENDERER"] = "0"
        program, _ = self.open_orange()
        processes = program.web_processes()
        self.assertTrue(processes)
        for pid in processes:
            env = environment(pid)
            self.assertEqual(env.get("WEBKIT_DISABLE_DMABUF_RENDERER"), "0")
            self.assertNotIn("GDK_GL", env)
            self.assertNotIn("WEBKIT_WEB_RENDER_DEVICE_FILE", env)

"""A folder on a user-space file system, mounted for one test: every call passes through to a
folder on the local disk, as a network home does, and like such file systems it does not do
the kernel's no-replace rename (the kernel answers EINVAL for it). Run as a script by the
system's Python, where Debian's python3-fusepy is installed; the tests use FuseFolder."""

import errno
import os
import subprocess
import sys

import harness

# Debian's python3-fusepy is installed for the system's interpreter.
FUSE_PYTHON = "/usr/bin/python3"


def available():
    return os.path.exists("/dev/fuse") and os.path.exists(FUSE_PYTHON)


class FuseFolder:
    """Mounts `mount` showing `backing` until close()."""

    def __init__(self, backing, mount, log):
        self.mount = mount
        os.makedirs(backing, exist_ok=True)
        os.makedirs(mount, exist_ok=True)
        self._log = open(log, "wb")
        self._process = subprocess.Popen(
            harness.tied_to_us([FUSE_PYTHON, os.path.abspath(__file__), backing, mount]),
            stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT)

        def mounted():
            if self._process.poll() is not None:
                raise AssertionError(f"the file system ended with status {self._process.returncode}")
            return os.path.ismount(mount)
        harness.wait_for(mounted, what=f"the file system at {mount}")

    def close(self):
        if os.path.ismount(self.mount):
            subprocess.run(["fusermount", "-u", self.mount], check=False)
        harness.end_process(self._process)
        self._log.close()


def serve(backing, mount):
    import fusepy

    class PassThrough(fusepy.Operations):
        use_ns = True

        def __init__(self, root):
            self.root = root

        def _path(self, path):
            return os.path.join(self.root, path.lstrip("/"))

        def getattr(self, path, fh=None):
            info = os.lstat(self._path(path))
            attributes = {key: getattr(info, key) for key in (
                "st_mode", "st_nlink", "st_uid", "st_gid", "st_size")}
            for key in ("st_atime", "st_mtime", "st_ctime"):
                attributes[key] = getattr(info, key + "_ns")
            return attributes

        def readdir(self, path, fh):
            return [".", ".."] + os.listdir(self._path(path))

        def readlink(self, path):
            return os.readlink(self._path(path))

        def access(self, path, mode):
            if not os.access(self._path(path), mode):
                raise fusepy.FuseOSError(errno.EACCES)

        def statfs(self, path):
            info = os.statvfs(self._path(path))
            return {key: getattr(info, key) for key in (
                "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files",
                "f_flag", "f_frsize", "f_namemax")}

        def chmod(self, path, mode):
            os.chmod(self._path(path), mode)

        def chown(self, path, uid, gid):
            os.chown(self._path(path), uid, gid)

        def utimens(self, path, times=None):
            if times:
                os.utime(self._path(path), ns=times)
            else:
                os.utime(self._path(path))

        def mkdir(self, path, mode):
            os.mkdir(self._path(path), mode)

        def rmdir(self, path):
            os.rmdir(self._path(path))

        def unlink(self, path):
            os.unlink(self._path(path))

        def symlink(self, target, source):
            os.symlink(source, self._path(target))

        def link(self, target, source):
            os.link(self._path(source), self._path(target))

        def rename(self, old, new):
            os.rename(self._path(old), self._path(new))

        def create(self, path, mode, fi=None):
            return os.open(self._path(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)

        def open(self, path, flags):
            return os.open(self._path(path), flags)

        def read(self, path, size, offset, fh):
            return os.pread(fh, size, offset)

        def write(self, path, data, offset, fh):
            return os.pwrite(fh, data, offset)

        def truncate(self, path, length, fh=None):
            os.truncate(self._path(path), length)

        def flush(self, path, fh):
            return 0

        def fsync(self, path, datasync, fh):
            os.fsync(fh)

        def release(self, path, fh):
            os.close(fh)

    fusepy.FUSE(PassThrough(backing), mount, foreground=True, fsname="tabrino-test")


if __name__ == "__main__":
    serve(*sys.argv[1:3])

"""A zip whose bytes depend on its files alone: entries in the order given, each dated
1980-01-01 and readable by all, deflated; written beside, then renamed into place."""

import os
import zipfile


def write_zip(path, files):
    """Writes `files`, a dict of entry names to their bytes, as the zip at `path`."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files.items():
            entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            entry.external_attr = 0o644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(entry, data)
    os.replace(path + ".part", path)

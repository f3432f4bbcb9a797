"""Custom properties as the host's user-defined property lines (`key = value`)."""

import math

TARVOLD_KEY = "tarvold"


def _value_text(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        return repr(value) if math.isfinite(value) else str(value)
    if isinstance(value, str):
        return " ".join(value.splitlines())
    if hasattr(value, "to_list"):
        return " ".join(_value_text(v) for v in value.to_list())
    if hasattr(value, "__len__") and not hasattr(value, "keys"):
        return " ".join(_value_text(v) for v in value)
    return None


def _flatten(prefix, value, out):
    if hasattr(value, "keys") and hasattr(value, "__getitem__") and not isinstance(value, str):
        for key in value.keys():
            _flatten(f"{prefix}.{key}", value[key], out)
        return
    text = _value_text(value)
    if text is not None:
        out.append((prefix, text))


def custom_properties(obj):
    """(key, text) of the object's own custom properties, in Blender's order, without `tarvold`,
    the ones Blender or add-ons register, and those whose key cannot stand in a line."""
    out = []
    registered = obj.bl_rna.properties.keys()
    for key in obj.keys():
        if key == TARVOLD_KEY or key.startswith("_") or key in registered:
            continue
        _flatten(key, obj[key], out)
    return out


def user_property_lines(obj, reports):
    lines = []
    for key, text in custom_properties(obj):
        if "=" in key or "\n" in key or "\r" in key or not key.strip():
            reports.append(("WARNING", f"{obj.name}: the custom property {key!r} cannot be a user property "
                                       "(its name holds '=' or a line break)"))
            continue
        lines.append(f"{key} = {text}")
    return lines

"""Blender's unit settings and the scene file's units."""

from .exactness import f32

METRES_PER_UNIT = {"inches": 0.0254, "feet": 0.3048, "miles": 1609.344, "millimeters": 0.001,
                   "centimeters": 0.01, "meters": 1.0}
LENGTH_UNITS = {"INCHES": "inches", "FEET": "feet", "MILES": "miles", "MILLIMETERS": "millimeters",
                "CENTIMETERS": "centimeters", "METERS": "meters"}
IMPERIAL = {"inches", "feet", "miles"}


def scene_units(settings):
    """The scene file's `units` of Blender's unit settings: one Blender unit is scale_length
    metres; named in the length unit Blender shows when the scale is that unit."""
    scale = settings.scale_length
    system = LENGTH_UNITS.get(settings.length_unit) if settings.system != "NONE" else None
    if system and f32(scale) == f32(METRES_PER_UNIT[system]):
        return {"system": system, "scale": 1}
    return {"system": "meters", "scale": scale}


def set_units(settings, system, scale):
    """Blender's unit settings for one scene unit of `scale` × `system`."""
    settings.system = "IMPERIAL" if system in IMPERIAL else "METRIC"
    settings.scale_length = scale * METRES_PER_UNIT[system]
    if scale == 1:
        settings.length_unit = next(k for k, v in LENGTH_UNITS.items() if v == system)

"""Asset build kit: renders our drawings, packs atlases, makes bitmap fonts and sounds."""

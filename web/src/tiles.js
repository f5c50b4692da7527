// The tiles of a local archive, inlined by the command as data: URLs ("z/x/y" in XYZ
// numbering), shown beneath the tracks where the archive has them.
import L from "leaflet";

export function tileLayer(tiles) {
  const Layer = L.GridLayer.extend({
    createTile(coords) {
      const img = document.createElement("img");
      const data = tiles.tiles[`${coords.z}/${coords.x}/${coords.y}`];
      if (data) img.src = `data:${tiles.mime};base64,${data}`;
      img.alt = "";
      return img;
    },
  });
  return new Layer({ minZoom: 0, maxNativeZoom: tiles.max_zoom, minNativeZoom: tiles.min_zoom, maxZoom: 22, tileSize: 256, opacity: 0.9 });
}

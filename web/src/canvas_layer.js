// A Leaflet layer that draws itself on a canvas covering the map, redrawn when the view
// settles (after a pan or zoom); `draw(ctx, view)` gets a projection from world
// coordinates (0..1) to canvas pixels.
import L from "leaflet";

export const CanvasLayer = L.Layer.extend({
  initialize(draw, pane, name) {
    this.drawFunction = draw;
    this.options.pane = pane;
    this.name = name;
  },

  onAdd(map) {
    this.canvas = L.DomUtil.create("canvas", "morvek-canvas leaflet-zoom-hide " + this.name);
    this.canvas.style.position = "absolute";
    this.getPane().appendChild(this.canvas);
    this.redraw();
  },

  onRemove() { L.DomUtil.remove(this.canvas); },

  getEvents() { return { moveend: this.redraw, resize: this.redraw }; },

  // The projection of the current view: world (0..1) to canvas pixels.
  view() {
    const map = this._map;
    const zoom = map.getZoom();
    const scale = 256 * 2 ** zoom;
    const corner = map.containerPointToLayerPoint([0, 0]);
    const origin = map.getPixelOrigin();
    const size = map.getSize();
    const ox = origin.x + corner.x, oy = origin.y + corner.y;
    return {
      zoom, scale, width: size.x, height: size.y,
      x: (wx) => wx * scale - ox,
      y: (wy) => wy * scale - oy,
      worldX: (px) => (px + ox) / scale,
      worldY: (py) => (py + oy) / scale,
    };
  },

  redraw() {
    const map = this._map;
    if (!map) return;
    const size = map.getSize();
    const ratio = window.devicePixelRatio || 1;
    this.canvas.width = Math.round(size.x * ratio);
    this.canvas.height = Math.round(size.y * ratio);
    this.canvas.style.width = size.x + "px";
    this.canvas.style.height = size.y + "px";
    L.DomUtil.setPosition(this.canvas, map.containerPointToLayerPoint([0, 0]));
    const ctx = this.canvas.getContext("2d");
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.clearRect(0, 0, size.x, size.y);
    this.drawFunction(ctx, this.view());
  },
});

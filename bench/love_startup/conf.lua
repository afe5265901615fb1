-- An empty window of the demo game's size, no vsync, with LOVE's usual modules.
function love.conf(t)
    t.window.title = "love_startup"
    t.window.width = 1280
    t.window.height = 720
    t.window.vsync = 0
end

-- The desk's window size, no vsync.
function love.conf(t)
    t.window.title = "love_desk"
    t.window.width = 1280
    t.window.height = 720
    t.window.vsync = 0
end

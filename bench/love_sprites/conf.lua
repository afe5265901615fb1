-- The window of the sprite scene: 1024 x 720 (it fits the offscreen driver's
-- 1024 x 768 display whole), no vsync, and only the modules it uses.
function love.conf(t)
    t.window.title = "love_sprites"
    t.window.width = 1024
    t.window.height = 720
    t.window.vsync = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.touch = false
    t.modules.video = false
end
